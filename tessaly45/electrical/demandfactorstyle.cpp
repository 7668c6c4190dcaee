/*
 * Keeps one real factor as a named dictionary record, copies and files it, and gives the drawing
 * its dictionary of such records. Copying, filing and defaults run the base record's level first
 * and reach the factor only when that level succeeded. The database class holds no logic here: the
 * operation table included at the end forwards its calls to the implementation object. DXF input
 * and output are refused for a file filer, so through DXF the factor travels only with other
 * filers.
 */
#include "tessaly45/electrical/demandfactorstyle.h"

#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/family/familysupport.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevresmgr/strings.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

TEV_RX_DEFINE_FILED(TevbImpDemandFactorStyle, TevbImpDictRecord,
                    &zkrxCreate<TevbImpDemandFactorStyle>)
TEV_RX_DEFINE_PERSISTENT(TevbDbDemandFactorStyle, TevbDbDictRecord,
                         &TevbDbDemandFactorStyle::create)

double TevbImpDemandFactorStyle::getFactor() const {
    return factor_;
}

Zkad::ErrorStatus TevbImpDemandFactorStyle::setFactor(double factor) {
    return setField(factor_, factor);
}

Zkad::ErrorStatus TevbImpDemandFactorStyle::copyFrom(const ZkRxObject* other) {
    const TevbImpDemandFactorStyle* src = nullptr;
    // src is filled by the base-level copy and may be read only once that has answered eOk.
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpDictRecord>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    factor_ = src->factor_;
    return Zkad::eOk;
}

// One body serves both directions: Io decides whether the factor is read or written, so the two
// field orders cannot drift apart.
template <class Self, class Io>
Zkad::ErrorStatus TevbImpDemandFactorStyle::walkDwg(Self& self, Io& io) {
    io.real(self.factor_);
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpDemandFactorStyle, TevbImpDictRecord)

Zkad::ErrorStatus TevbImpDemandFactorStyle::dxfOutFields(ZkDbDxfFiler* filer) const {
    // A DXF file is no place for the object: nothing of any level is written.
    return tevbDxfOutLevelUnlessFile<TevbImpDictRecord>(this, desc(), filer,
                                                        [&]() -> Zkad::ErrorStatus {
                                                            filer->writeDouble(140, factor_);
                                                            return filer->filerStatus();
                                                        });
}

Zkad::ErrorStatus TevbImpDemandFactorStyle::dxfInFields(ZkDbDxfFiler* filer) {
    // Refused for a DXF file before any level reads: the filer carries the standard error.
    return tevbDxfInLevelUnlessFile<TevbImpDictRecord>(this, desc(), filer, [&](int16_t) {
        Zkad::ErrorStatus es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
            // The first group that is not 140 answers eEndOfObject, which marks the end of this
            // level's data.
            if (item.groupCode != 140) return Zkad::eEndOfObject;
            return setFactor(item.real);
        });
        if (es != Zkad::eOk) return es;
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpDemandFactorStyle::audit(TevAuditInfo* info) {
    // The base audit's status is dropped; what it found reaches the caller through info alone.
    TevbImpDictRecord::audit(info);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpDemandFactorStyle::setDatabaseDefaults(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevbImpDictRecord::setDatabaseDefaults(db);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // A factor of 1 counts a load in full: 1200 stays 1200, where 0.8 would make it 960.
    factor_ = 1.0;
    return Zkad::eOk;
}

TEVB_DEFINE_DRAWING_DICT(TevbDictDemandFactorStyle, "TEVB_DEMAND_FACTOR_STYLES",
                         TevbDbDemandFactorStyle, true)

// The forwarders of the style's operation table.
#define TEV_OPS_FILE "tessaly45/electrical/demandfactorstyle.ops"
#define TEV_OPS_DB TevbDbDemandFactorStyle
#define TEV_OPS_IMP TevbImpDemandFactorStyle
#include "tevbase/opsforward.inc"
