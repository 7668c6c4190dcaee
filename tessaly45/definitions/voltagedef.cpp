/*
 * Implements an electrical supply definition, a phase count and three voltages on top of a
 * collection definition whose members are dictionary records. Copying, DWG filing, DXF filing and
 * audit each run the base level and then handle these same four fields, so a new field has to be
 * added to all of them. The database class only forwards to the implementation through the
 * operation table at the end.
 */
#include "tessaly45/definitions/voltagedef.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/storedfield.h"

#include "tessaly45/base/strings.h"
#include "tevbase/auditcheck.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

TEV_RX_DEFINE_FILED(TevbImpVoltageDefinition, TevbImpCollectionDef,
                    &zkrxCreate<TevbImpVoltageDefinition>)
TEV_RX_DEFINE_PERSISTENT(TevbDbVoltageDefinition, TevbDbCollectionDef,
                         &TevbDbVoltageDefinition::create)
TEVB_DEFINE_DICT(TevbDictVoltageDefinition, "TEVB_VOLTAGEDEFINITIONS", TevbDbVoltageDefinition,
                 false)

uint16_t TevbImpVoltageDefinition::getPhaseCount() const {
    return phaseCount_;
}
// Uses setField, whereas the voltage setters below store through tevbStoreField, which marks the
// definition modified even for an equal value.
Zkad::ErrorStatus TevbImpVoltageDefinition::setPhaseCount(uint16_t count) {
    return setField(phaseCount_, count);
}
// The three voltages: each setter always marks the definition modified.
#define TEVB_VOLTAGE_ACCESSORS(GET, SET, FIELD)                                                    \
    double TevbImpVoltageDefinition::GET() const {                                                 \
        return FIELD;                                                                              \
    }                                                                                              \
    Zkad::ErrorStatus TevbImpVoltageDefinition::SET(double value) {                                \
        return tevbStoreField(*this, FIELD, value);                                                \
    }
TEVB_VOLTAGE_ACCESSORS(getVoltage, setVoltage, voltage1_)
TEVB_VOLTAGE_ACCESSORS(getSecondVoltage, setSecondVoltage, voltage2_)
TEVB_VOLTAGE_ACCESSORS(getThirdVoltage, setThirdVoltage, voltage3_)
#undef TEVB_VOLTAGE_ACCESSORS

Zkad::ErrorStatus TevbImpVoltageDefinition::copyFrom(const ZkRxObject* other) {
    const TevbImpVoltageDefinition* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpCollectionDef>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    phaseCount_ = src->phaseCount_;
    voltage1_ = src->voltage1_;
    voltage2_ = src->voltage2_;
    voltage3_ = src->voltage3_;
    return Zkad::eOk;
}

// Used for both directions, so the order of the calls is the stored layout: a 16-bit count, then
// the voltages one to three.
template <class Self, class Io>
Zkad::ErrorStatus TevbImpVoltageDefinition::walkDwg(Self& self, Io& io) {
    io.uint16(self.phaseCount_);
    io.real(self.voltage1_);
    io.real(self.voltage2_);
    io.real(self.voltage3_);
    return io.status();
}

TEVB_DEFINE_FILED_LEVEL(TevbImpVoltageDefinition, TevbImpCollectionDef)

Zkad::ErrorStatus TevbImpVoltageDefinition::dxfInGroup(const ZkDbDxfItem& item) {
    // Values read from DXF pass through the public setters, so a setter's error status becomes the
    // answer for that group. The tag references, by contrast, assign their fields directly.
    switch (item.groupCode) {
    case 61:
        return setPhaseCount(static_cast<uint16_t>(item.integer));
    case 140:
        return setVoltage(item.real);
    case 141:
        return setSecondVoltage(item.real);
    case 142:
        return setThirdVoltage(item.real);
    default:
        return Zkad::eEndOfObject;
    }
}

// The codes have to agree with the cases in dxfInGroup: 61 for the count and 140 to 142 for the
// voltages in order.
Zkad::ErrorStatus TevbImpVoltageDefinition::dxfOutGroups(ZkDbDxfFiler* filer) const {
    filer->writeUInt16(61, phaseCount_);
    filer->writeDouble(140, voltage1_);
    filer->writeDouble(141, voltage2_);
    filer->writeDouble(142, voltage3_);
    return filer->filerStatus();
}

Zkad::ErrorStatus TevbImpVoltageDefinition::audit(TevAuditInfo* info) {
    TevbImpCollectionDef::audit(info);
    TevAuditChecks checks(*this, info, tevbNonFiniteNumberMessage());
    // The loop runs over addresses, not values, so that a repair reaches the fields themselves and
    // not copies of them.
    for (double* voltage : {&voltage1_, &voltage2_, &voltage3_})
        checks.finite(*voltage, 0.0);
    return Zkad::eOk;
}

void TevbImpVoltageDefinition::list(TevListWriter&) const {}

Zkad::ErrorStatus TevbImpVoltageDefinition::addMember(const ZkDbObjectId& id) {
    TevDbDictRecord* member = nullptr;
    // Opening the id as a TevDbDictRecord is itself the class test: an object of another class
    // fails here. The record is closed again before the id is added, since only the id is needed.
    if (zkdbOpenObject(member, id, ZkDb::kForRead) != Zkad::eOk) return Zkad::eInvalidInput;
    member->close();
    return addMemberId(id);
}

// The forwarders of the definition's operation table.
#define TEV_OPS_FILE "tessaly45/definitions/voltagedef.ops"
#define TEV_OPS_DB TevbDbVoltageDefinition
#define TEV_OPS_IMP TevbImpVoltageDefinition
#include "tevbase/opsforward.inc"
