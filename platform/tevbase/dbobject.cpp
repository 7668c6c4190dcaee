/*
 * Joins a database object to the implementation object that holds its data: each pair files its
 * base class first and then passes the call on to the implementation it owns. In DWG a class id
 * stands between the two, so a read can make an implementation of the stored class; DXF carries no
 * such id and fills the implementation already present. The rest gives entities that are not
 * curves their neutral answers to the curve protocol they inherit.
 */
#include "tevbase/dbobject.h"

#include "tevbase/filing.h"
#include "tevbase/registries.h"
#include "zk/filer/dwgfiler.h"
#include "zk/ge/curve3d.h"
#include "zk/filer/dxffiler.h"

ZK_RX_DEFINE_MEMBERS(TevDbObject, ZkDbObject)
ZK_RX_DEFINE_MEMBERS(TevDbEntity, ZkDbCurve)

template <class Base> TevDbPair<Base>::~TevDbPair() = default;

// Besides taking ownership, this records the implementation's class as the bound that dwgInFields
// checks stored classes against. Attaching null clears the bound, and a read then accepts an
// implementation of whatever class the id names.
template <class Base> void TevDbPair<Base>::attachImp(TevImpObj* imp) {
    ownImp(imp);
    impClass_ = imp ? imp->isA() : nullptr;
}

template <class Base> void TevDbPair<Base>::ownImp(TevImpObj* imp) {
    // Deletes the implementation held before, so pointers obtained earlier from impForRead or
    // impForWrite dangle after a replacement.
    imp_.reset(imp);
    if (imp) imp->setOwnerObject(this);
}

// Null has two meanings here: the object is not open for reading, or it has no implementation.
// Callers have to test the result in either case.
template <class Base> const TevImpObj* TevDbPair<Base>::impForRead() const {
    return this->assertReadEnabled() ? imp_.get() : nullptr;
}

template <class Base> TevImpObj* TevDbPair<Base>::impForWrite() {
    return this->assertWriteEnabled() ? imp_.get() : nullptr;
}

template <class Base> Zkad::ErrorStatus TevDbPair<Base>::dwgInFields(ZkDbDwgFiler* filer) {
    TevFilerScope scope(filer, this, this->isA());
    Zkad::ErrorStatus es = Base::dwgInFields(filer);
    // An object that holds no implementation files nothing after its base fields. dwgOutFields
    // makes the same test, and the two must agree or the reader would take foreign data for a
    // class id.
    if (es != Zkad::eOk || !holdsImp_) return es != Zkad::eOk ? es : filer->filerStatus();
    int32_t classId = -1;
    es = filer->readInt32(&classId);
    if (es != Zkad::eOk) return es;
    // No class id: the writer had no implementation (nothing follows) or one of a class without
    // a filing id, whose fields follow. The class made by this object's own constructor is the
    // class it writes, so an attached implementation without an id reads those fields.
    if (classId < 0)
        return imp_ && tevPersistentIdOf(imp_->isA()) < 0 ? imp_->dwgInFields(filer) : Zkad::eOk;
    // An implementation whose id matches is kept and refilled in place; a new one is made only
    // when there is none or its id differs.
    if (!imp_ || tevPersistentIdOf(imp_->isA()) != classId) {
        ZkRxClass* cls = tevClassOfPersistentId(classId);
        // Another class's implementation would be read as this class's: refused before anything
        // is made or replaced.
        if (cls && impClass_ && !cls->isDerivedFrom(impClass_)) return Zkad::eWrongObjectType;
        ZkRxObject* made = cls ? cls->create() : nullptr;
        TevImpObj* imp = TevImpObj::cast(made);
        if (!imp) {
            // Reached for an unknown id, a class that creates nothing, or an object that is not an
            // implementation. Deleting null is harmless, and the implementation held so far stays
            // in place.
            delete made;
            return Zkad::eMakeMeProxy;
        }
        // ownImp rather than attachImp, so that impClass_ keeps the class first attached. If a
        // derived class read from one file became the bound, a later read of a sibling class would
        // be refused.
        ownImp(imp);
    }
    return imp_->dwgInFields(filer);
}

template <class Base> Zkad::ErrorStatus TevDbPair<Base>::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = Base::dwgOutFields(filer);
    if (es != Zkad::eOk || !holdsImp_) return es != Zkad::eOk ? es : filer->filerStatus();
    // The id goes out ahead of the fields because the reader has to choose the class before it can
    // read them.
    filer->writeInt32(imp_ ? tevPersistentIdOf(imp_->isA()) : -1);
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    return imp_ ? imp_->dwgOutFields(filer) : Zkad::eOk;
}

template <class Base> Zkad::ErrorStatus TevDbPair<Base>::dxfInFields(ZkDbDxfFiler* filer) {
    Zkad::ErrorStatus es = Base::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    // With no implementation attached, only the base class's groups are read, since nothing in
    // this form says which class to make.
    return imp_ ? imp_->dxfInFields(filer) : filer->filerStatus();
}

template <class Base> Zkad::ErrorStatus TevDbPair<Base>::dxfOutFields(ZkDbDxfFiler* filer) const {
    Zkad::ErrorStatus es = Base::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    return imp_ ? imp_->dxfOutFields(filer) : filer->filerStatus();
}

template <class Base> Zkad::ErrorStatus TevDbPair<Base>::copyFrom(const ZkRxObject* other) {
    // The source must be of this object's class or one derived from it. The unchecked casts below
    // rest on this test.
    if (!other || !other->isKindOf(this->isA())) return Zkad::eInvalidInput;
    if (!this->assertWriteEnabled()) return Zkad::eWasNotOpen;
    const auto* src = static_cast<const TevDbPair<Base>*>(static_cast<const Base*>(other));
    // A missing implementation on either side counts as success with nothing copied; the target is
    // not given one.
    if (!imp_ || !src->imp_) return Zkad::eOk;
    // The copy takes the source's ids: one of another drawing than this object's is refused, as
    // its setters refuse it (3). An object in no drawing yet is checked when it is appended.
    const TevImpObj* from = src->imp_.get();
    // The source's fields are run through a filer just to check the ids they contain, before the
    // target is changed, so a refusal leaves this object as it was.
    if (ZkDbDatabase* db = this->database())
        if (!zkdbFilesOnlyIdsOf(db, [from](ZkDbDwgFiler* f) { from->dwgOutFields(f); }))
            return Zkad::eInvalidInput;
    return imp_->copyFrom(from);
}

// This and the calls below go straight to the implementation without involving the base class. An
// object without one has nothing to check or convert and answers eOk.
template <class Base> Zkad::ErrorStatus TevDbPair<Base>::audit(TevAuditInfo* info) {
    return imp_ ? imp_->audit(info) : Zkad::eOk;
}

template <class Base> void TevDbPair<Base>::collectReferences(TevReferenceCollector& ids) const {
    if (imp_) imp_->collectReferences(ids);
}

template <class Base> Zkad::ErrorStatus TevDbPair<Base>::validate(bool deep) const {
    return imp_ ? imp_->validate(deep) : Zkad::eOk;
}

template <class Base> void TevDbPair<Base>::list(TevListWriter& out) const {
    if (imp_) imp_->list(out);
}

template <class Base> Zkad::ErrorStatus TevDbPair<Base>::setDatabaseDefaults(ZkDbDatabase* db) {
    return imp_ ? imp_->setDatabaseDefaults(db) : Zkad::eOk;
}

template <class Base> Zkad::ErrorStatus TevDbPair<Base>::convertUnits(const TevScaleData& data) {
    return imp_ ? imp_->convertUnits(data) : Zkad::eOk;
}

template <class Base> Zkad::ErrorStatus TevDbPair<Base>::dwgInVersion(ZkDbDwgFiler* filer) {
    return tevDwgInVersion(filer, &version_);
}

// The member definitions live in this source file, so other files can link only against the bases
// instantiated here. A pair over another base needs its own line, placed after the definitions
// above.
template class TevDbPair<ZkDbObject>;
template class TevDbPair<ZkDbCurve>;

// ---------------------------------------------------------------------------------------------
// The curve protocol of an entity that is no curve

Zkad::ErrorStatus TevDbEntity::getStartParam(double&) const {
    // The output argument is left as the caller had it, here and in the queries down to
    // intersectWith, so it must not be used without checking the status.
    return Zkad::eNotApplicable;
}
Zkad::ErrorStatus TevDbEntity::getEndParam(double&) const {
    return Zkad::eNotApplicable;
}
Zkad::ErrorStatus TevDbEntity::getStartPoint(ZkGePoint3d&) const {
    return Zkad::eNotApplicable;
}
Zkad::ErrorStatus TevDbEntity::getEndPoint(ZkGePoint3d&) const {
    return Zkad::eNotApplicable;
}
Zkad::ErrorStatus TevDbEntity::getPointAtParam(double, ZkGePoint3d&) const {
    return Zkad::eNotApplicable;
}
Zkad::ErrorStatus TevDbEntity::getParamAtPoint(const ZkGePoint3d&, double&) const {
    return Zkad::eNotApplicable;
}
Zkad::ErrorStatus TevDbEntity::getDistAtParam(double, double&) const {
    return Zkad::eNotApplicable;
}
Zkad::ErrorStatus TevDbEntity::getParamAtDist(double, double&) const {
    return Zkad::eNotApplicable;
}
Zkad::ErrorStatus TevDbEntity::getFirstDeriv(double, ZkGeVector3d&) const {
    return Zkad::eNotApplicable;
}
Zkad::ErrorStatus TevDbEntity::getClosestPointTo(const ZkGePoint3d&, ZkGePoint3d&) const {
    return Zkad::eNotApplicable;
}
Zkad::ErrorStatus TevDbEntity::intersectWith(const ZkDbCurve*, std::vector<ZkGePoint3d>&) const {
    return Zkad::eNotApplicable;
}
// Refuses without touching the entity; a derived class that can be moved has to override this.
Zkad::ErrorStatus TevDbEntity::transformBy(const ZkGeMatrix3d&) {
    return Zkad::eNotApplicable;
}

namespace {

// The curve pieces handed over as entities once the split has answered 0.
template <class Cut>
Zkad::ErrorStatus curvePiecesAsEntities(std::vector<std::unique_ptr<ZkDbEntity>>& pieces, Cut cut) {
    // The split fills a local list first, so a failure leaves the caller's pieces unchanged even
    // if some curves were already made.
    std::vector<std::unique_ptr<ZkDbCurve>> curves;
    const Zkad::ErrorStatus es = cut(curves);
    if (es != Zkad::eOk) return es;
    // A vector of curve pointers does not convert to a vector of entity pointers, so ownership
    // moves one piece at a time. Pieces already in the list are kept and the new ones follow in
    // order.
    for (std::unique_ptr<ZkDbCurve>& curve : curves)
        pieces.push_back(std::move(curve));
    return Zkad::eOk;
}

} // namespace

Zkad::ErrorStatus
TevDbEntity::getSplitCurvesAtPoints(const std::vector<ZkGePoint3d>& points,
                                    std::vector<std::unique_ptr<ZkDbEntity>>& pieces) const {
    // The type of the first argument picks the getSplitCurves overload: points here, parameters in
    // the method below.
    return curvePiecesAsEntities(pieces,
                                 [&](auto& curves) { return getSplitCurves(points, curves); });
}

Zkad::ErrorStatus
TevDbEntity::getSplitCurvesAtParams(const std::vector<double>& params,
                                    std::vector<std::unique_ptr<ZkDbEntity>>& pieces) const {
    return curvePiecesAsEntities(pieces,
                                 [&](auto& curves) { return getSplitCurves(params, curves); });
}
std::unique_ptr<ZkGeCurve3d> TevDbEntity::makeGeCurve() const {
    return nullptr;
}
void TevDbEntity::paramRange(double& start, double& end) const {
    // There is no status to return, so an empty range from 0 to 0 stands for having no parameters.
    start = end = 0.0;
}
ZkDbCurve::Carrier TevDbEntity::carrier() const {
    return {};
}
