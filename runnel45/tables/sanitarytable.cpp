/*
 * Keeps three lists of pipe rows, each row a pipe size followed by one, two or three doubles, and
 * files them to DWG and DXF. The row template does the copying, filing and unit conversion for
 * every value count, and SizedList does the list handling. The table's own methods therefore just
 * choose a list and pack their arguments into an array of the row's length. Rows are found by size
 * within a small tolerance, or by index. Unit conversion scales the stored sizes, so a lookup
 * after it has to give the size in the new unit.
 */
#include "runnel45/tables/sanitarytable.h"

#include "runnel45/base/strings.h"
#include "runnel45/tables/tablerecord.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <cmath>

TEV_RX_DEFINE_FILED(TevbStackPipeRecord, TevImpObj, &zkrxCreate<TevbStackPipeRecord>)
TEV_RX_DEFINE_FILED(TevbBranchPipeRecord, TevImpObj, &zkrxCreate<TevbBranchPipeRecord>)
TEV_RX_DEFINE_FILED(TevbOffsetPipeRecord, TevImpObj, &zkrxCreate<TevbOffsetPipeRecord>)
TEV_RX_DEFINE_FILED(TevbImpSanitaryPipeTableDef, TevbImpDictRecord,
                    &TevbImpSanitaryPipeTableDef::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbSanitaryPipeTableDef, TevbDbDictRecord,
                         &TevbDbSanitaryPipeTableDef::create)
TEVB_DEFINE_DICT(TevbDictSanitaryPipeTableDef, "TEVB_SANITARYPIPETABLEDEFS",
                 TevbDbSanitaryPipeTableDef, true)

// ---------------------------------------------------------------------------------------------
// Rows

template <int Count>
Zkad::ErrorStatus TevbPipeSizeRecord<Count>::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevImpObj::copyFrom(other);
    if (es != Zkad::eOk) return es;
    // The classes must be identical, because the static_cast below has no check of its own. A
    // branch row holds one value and an offset row three, so copying between them would run past
    // the shorter array. A null source is refused here as well.
    if (!other || other->isA() != isA()) return Zkad::eInvalidInput;
    const auto* src = static_cast<const TevbPipeSizeRecord<Count>*>(other);
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    size_ = src->size_;
    for (int i = 0; i < Count; ++i)
        values_[i] = src->values_[i];
    return Zkad::eOk;
}

template <int Count>
Zkad::ErrorStatus TevbPipeSizeRecord<Count>::dwgInFields(ZkDbDwgFiler* filer) {
    // isA() gives the descriptor of the concrete row class at run time, which this shared template
    // cannot name itself. The size comes first and the values follow without a count, so changing
    // a row class's Count would change its DWG layout.
    return runnelRowDwgIn(this, isA(), filer, [this](ZkDbDwgFiler* f) {
        f->readDouble(&size_);
        for (double& v : values_)
            f->readDouble(&v);
    });
}

template <int Count>
Zkad::ErrorStatus TevbPipeSizeRecord<Count>::dwgOutFields(ZkDbDwgFiler* filer) const {
    // Must write in the order dwgInFields reads: the size, then the values from index 0 up.
    return runnelRowDwgOut(this, filer, [this](ZkDbDwgFiler* f) {
        f->writeDouble(size_);
        for (double v : values_)
            f->writeDouble(v);
    });
}

template <int Count>
Zkad::ErrorStatus TevbPipeSizeRecord<Count>::dxfInFields(ZkDbDxfFiler* filer) {
    return runnelRowDxfIn(this, isA(), filer, [this](const ZkDbDxfItem& item) {
        if (item.groupCode == 40) return setPipeSize(item.real);
        // Maps groups 41 and up to indexes from 0, and the upper bound guards setValue, which does
        // not check its index. With Count 2, group 41 sets value 0, group 42 sets value 1, and
        // group 43 falls through to eEndOfObject.
        if (item.groupCode > 40 && item.groupCode <= 40 + Count)
            return setValue(item.groupCode - 41, item.real);
        return Zkad::eEndOfObject;
    });
}

template <int Count>
Zkad::ErrorStatus TevbPipeSizeRecord<Count>::dxfOutFields(ZkDbDxfFiler* filer) const {
    // The codes follow from the index, so an offset row writes its size as 40 and its values as
    // 41, 42 and 43, matching the ranges dxfInFields accepts.
    return runnelRowDxfOut(this, isA(), filer, [this](ZkDbDxfFiler* f) {
        f->writeDouble(40, size_);
        for (int i = 0; i < Count; ++i)
            f->writeDouble(41 + i, values_[i]);
    });
}

template <int Count>
Zkad::ErrorStatus TevbPipeSizeRecord<Count>::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevImpObj::convertUnits(data);
    if (es != Zkad::eOk) return es;
    // A size of 4 with a factor of 25.4 becomes 101.6, while the values keep their numbers.
    // Without a scale the row is left alone.
    if (data.hasScale) return setPipeSize(size_ * data.lengthFactor());
    return Zkad::eOk;
}

// The template's member bodies live in this source file, so each count used by a row class must be
// instantiated here for other sources to link. A row class with a new count needs its own line.
template class TevbPipeSizeRecord<1>;
template class TevbPipeSizeRecord<2>;
template class TevbPipeSizeRecord<3>;

// ---------------------------------------------------------------------------------------------
// One list of rows, whichever it is

namespace {

// An absolute difference in the table's own length unit, not a fraction of the size. It absorbs
// rounding, such as 0.1 + 0.2 against 0.3, but keeps 0.5 and 0.50000002 apart.
constexpr double kSizeTolerance = 1e-8;

// Holds no state: every function is given the list to work on, and the row class fixes how many
// values go in or out. The list passed must be the one that holds rows of that class, since
// entries of other classes are treated as empty slots.
template <class Row> struct SizedList {
    static constexpr int N = Row::kValueCount;

    static const Row* rowAt(const TevNamedCollection& list, int32_t index) {
        return Row::cast(list.at(index));
    }
    static Row* rowAt(TevNamedCollection& list, int32_t index) {
        return Row::cast(list.at(index));
    }
    // A null row matches nothing, so callers need no separate null test. A NaN size matches
    // nothing either, because the comparison is then false.
    static bool matches(const Row* row, double size) {
        return row && std::fabs(row->getPipeSize() - size) <= kSizeTolerance;
    }
    // Takes one output pointer for each value. A braced list with too many entries does not
    // compile, but a shorter one does and leaves null pointers at its end, so each call must name
    // all N.
    static Zkad::ErrorStatus lookup(const TevNamedCollection& list, double size,
                                    double* const (&out)[N]) {
        // Scans in list order, so the first row within the tolerance wins even if a later one is
        // closer. The outputs are written only on a match.
        for (int32_t i = 0; i < list.count(); ++i) {
            const Row* row = rowAt(list, i);
            if (!matches(row, size)) continue;
            for (int v = 0; v < N; ++v)
                *out[v] = row->getValue(v);
            return Zkad::eOk;
        }
        return Zkad::eKeyNotFound;
    }
    static Zkad::ErrorStatus getAt(const TevNamedCollection& list, int32_t index, double& size,
                                   double* const (&out)[N]) {
        // Separates an index outside the list from a slot without a row, which gets its own status
        // below.
        if (index < 0 || index >= list.count()) return Zkad::eIndexOutOfRange;
        const Row* row = rowAt(list, index);
        // A slot without a row of the list has nothing to give.
        if (!row) return Zkad::eKeyNotFound;
        size = row->getPipeSize();
        for (int v = 0; v < N; ++v)
            *out[v] = row->getValue(v);
        return Zkad::eOk;
    }
    static void setValues(Row* row, const double (&values)[N]) {
        for (int v = 0; v < N; ++v)
            row->setValue(v, values[v]);
    }
    // Updates the values of the first row whose size matches, or appends a new row. A matched row
    // keeps its stored size, even when the given size differs from it within the tolerance. The
    // table is passed in because adding a row needs its write access.
    static void set(TevImpObj& table, TevNamedCollection& list, double size,
                    const double (&values)[N]) {
        for (int32_t i = 0; i < list.count(); ++i) {
            Row* row = rowAt(list, i);
            if (!matches(row, size)) continue;
            setValues(row, values);
            return;
        }
        // Comes before the allocation, so there is nothing to release when access is refused.
        if (!table.assertWriteEnabled()) return;
        auto* row = new Row;
        row->setPipeSize(size);
        setValues(row, values);
        // Ownership passes to the list only on success, so a row that was not taken is deleted
        // here.
        if (list.append(row) != Zkad::eOk) delete row;
    }
    static void setAt(TevNamedCollection& list, int32_t index, const double (&values)[N]) {
        // Does nothing where rowAt gives null, and relies on the list to answer null for an index
        // outside it.
        if (Row* row = rowAt(list, index)) setValues(row, values);
    }
    static Zkad::ErrorStatus removeAt(TevImpObj& table, TevNamedCollection& list, int32_t index) {
        if (index < 0 || index >= list.count()) return Zkad::eIndexOutOfRange;
        if (!table.assertWriteEnabled()) return Zkad::eWasNotOpen;
        return list.removeAt(index);
    }
    static Zkad::ErrorStatus removeAll(TevImpObj& table, TevNamedCollection& list) {
        // Runs from the last index down so that a removal does not shift the rows still to be
        // visited. It stops at the first failure and returns that status, leaving the rows below
        // in place.
        for (int32_t i = list.count() - 1; i >= 0; --i) {
            Zkad::ErrorStatus es = removeAt(table, list, i);
            if (es != Zkad::eOk) return es;
        }
        return Zkad::eOk;
    }
};

using Stack = SizedList<TevbStackPipeRecord>;
using Branch = SizedList<TevbBranchPipeRecord>;
using Offset = SizedList<TevbOffsetPipeRecord>;

} // namespace

// ---------------------------------------------------------------------------------------------
// Table

TevbImpSanitaryPipeTableDef::TevbImpSanitaryPipeTableDef()
    : stack_("TEVB_SANITARY_STACK_PIPE_TABLE_RECORDS"),
      branch_("TEVB_SANITARY_BRANCH_PIPE_TABLE_RECORDS"),
      offset_("TEVB_SANITARY_OFFSET_PIPE_TABLE_RECORDS") {
    // Each list is tied to this table as its owner before it can receive a row.
    stack_.setOwner(this);
    branch_.setOwner(this);
    offset_.setOwner(this);
}

int32_t TevbImpSanitaryPipeTableDef::getStackRecordCount() const {
    return stack_.count();
}
Zkad::ErrorStatus TevbImpSanitaryPipeTableDef::lookupStack(double size, double& value1,
                                                           double& value2) const {
    // The order of the pointers decides which value lands where: value1 receives index 0, which is
    // DXF group 41, and value2 receives index 1.
    return Stack::lookup(stack_, size, {&value1, &value2});
}
Zkad::ErrorStatus TevbImpSanitaryPipeTableDef::getStackRecordAt(int32_t index, double& size,
                                                                double& value1,
                                                                double& value2) const {
    return Stack::getAt(stack_, index, size, {&value1, &value2});
}
void TevbImpSanitaryPipeTableDef::setStackRecord(double size, double value1, double value2) {
    // The table passes itself along so that the write check is made on it and not on the list.
    Stack::set(*this, stack_, size, {value1, value2});
}
void TevbImpSanitaryPipeTableDef::setStackValuesAt(int32_t index, double value1, double value2) {
    Stack::setAt(stack_, index, {value1, value2});
}
Zkad::ErrorStatus TevbImpSanitaryPipeTableDef::removeStackRecordAt(int32_t index) {
    return Stack::removeAt(*this, stack_, index);
}
Zkad::ErrorStatus TevbImpSanitaryPipeTableDef::removeAllStackRecords() {
    return Stack::removeAll(*this, stack_);
}

int32_t TevbImpSanitaryPipeTableDef::getBranchRecordCount() const {
    return branch_.count();
}
Zkad::ErrorStatus TevbImpSanitaryPipeTableDef::lookupBranch(double size, double& value1) const {
    // Branch rows hold a single value, so the braces build an array of one pointer.
    return Branch::lookup(branch_, size, {&value1});
}
Zkad::ErrorStatus TevbImpSanitaryPipeTableDef::getBranchRecordAt(int32_t index, double& size,
                                                                 double& value1) const {
    return Branch::getAt(branch_, index, size, {&value1});
}
void TevbImpSanitaryPipeTableDef::setBranchRecord(double size, double value1) {
    Branch::set(*this, branch_, size, {value1});
}
void TevbImpSanitaryPipeTableDef::setBranchValuesAt(int32_t index, double value1) {
    Branch::setAt(branch_, index, {value1});
}
Zkad::ErrorStatus TevbImpSanitaryPipeTableDef::removeBranchRecordAt(int32_t index) {
    return Branch::removeAt(*this, branch_, index);
}
Zkad::ErrorStatus TevbImpSanitaryPipeTableDef::removeAllBranchRecords() {
    return Branch::removeAll(*this, branch_);
}

int32_t TevbImpSanitaryPipeTableDef::getOffsetRecordCount() const {
    return offset_.count();
}
Zkad::ErrorStatus TevbImpSanitaryPipeTableDef::lookupOffset(double size, double& value1,
                                                            double& value2, double& value3) const {
    return Offset::lookup(offset_, size, {&value1, &value2, &value3});
}
Zkad::ErrorStatus TevbImpSanitaryPipeTableDef::getOffsetRecordAt(int32_t index, double& size,
                                                                 double& value1, double& value2,
                                                                 double& value3) const {
    return Offset::getAt(offset_, index, size, {&value1, &value2, &value3});
}
void TevbImpSanitaryPipeTableDef::setOffsetRecord(double size, double value1, double value2,
                                                  double value3) {
    Offset::set(*this, offset_, size, {value1, value2, value3});
}
void TevbImpSanitaryPipeTableDef::setOffsetValuesAt(int32_t index, double value1, double value2,
                                                    double value3) {
    // All three values are replaced together, and the row's size stays as it is.
    Offset::setAt(offset_, index, {value1, value2, value3});
}
Zkad::ErrorStatus TevbImpSanitaryPipeTableDef::removeOffsetRecordAt(int32_t index) {
    return Offset::removeAt(*this, offset_, index);
}
Zkad::ErrorStatus TevbImpSanitaryPipeTableDef::removeAllOffsetRecords() {
    return Offset::removeAll(*this, offset_);
}

// The loop sets the order of the lists in the DWG data: stack, branch, offset. They follow one
// another without a mark from this method, so reordering them would make existing data load into
// the wrong lists.
template <class Self, class Io>
Zkad::ErrorStatus TevbImpSanitaryPipeTableDef::walkDwg(Self& self, Io& io) {
    // A list that cannot be read (a row of an unknown class, a newer row) stops the read with
    // its own status: it need not have set the filer's.
    for (auto* list : {&self.stack_, &self.branch_, &self.offset_}) {
        const Zkad::ErrorStatus es = io.fields(*list);
        if (es != Zkad::eOk) return es;
    }
    // Reached when all three lists reported success; it still passes on an error that is recorded
    // in io alone.
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpSanitaryPipeTableDef)

#define TEV_OPS_FILE "runnel45/tables/sanitarytable.ops"
#define TEV_OPS_DB TevbDbSanitaryPipeTableDef
#define TEV_OPS_IMP TevbImpSanitaryPipeTableDef
#include "tevbase/opsforward.inc"

Zkad::ErrorStatus TevbDbSanitaryPipeTableDef::getClassIdentifier(TevClassId& id) const {
    return runnelClassId(kRunnelSanitaryTableClassIdString, id);
}
