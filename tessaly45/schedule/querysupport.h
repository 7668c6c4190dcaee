#pragma once

#include "tessaly45/schedule/memberquery.h"
#include "tessaly45/schedule/scheduletext.h"
#include "tevscheduledata/compdesc.h"
#include "tevscheduledata/walkmemo.h"
#include "zk/db/object.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <type_traits>

// What the query classes share, here and in modules that derive from the exported query bases
// (TevbQueryTevbDbBldSrvMember, TevbQueryTevbDbMvPartBase): their declaration and runtime-class
// definition, their component descriptions, registration by name resource and catalog code, the
// dispatch of ids from a row table, the catalog thresholds and the query tables that give a
// member query its dispatch and registration, answers read from a member's style once per walk,
// and getters that answer one value an object's class gives.

// The members every query class declares: its runtime class, creation, queried class, dispatch
// and registration.
#define TEVB_QUERY_MEMBERS(CLASS)                                                                  \
    TEV_RX_DECLARE_MEMBERS(CLASS);                                                                 \
                                                                                                   \
public:                                                                                            \
    static ZkRxObject* create();                                                                   \
    ZkRxClass* getQueriedClass() const override;                                                   \
    Zkad::ErrorStatus getPropertyValue(ZkDbObject* obj, int32_t id, TevScheduleValue& value)       \
        override;                                                                                  \
    Zkad::ErrorStatus registerProperties() override

// The runtime class, creation and queried class of a query class.
#define TEVB_DEFINE_QUERY(CLASS, PARENT, QUERIED)                                                  \
    TEV_RX_DEFINE_FILED(CLASS, PARENT, &CLASS::create)                                             \
    ZkRxObject* CLASS::create() {                                                                  \
        return new CLASS;                                                                          \
    }                                                                                              \
    ZkRxClass* CLASS::getQueriedClass() const {                                                    \
        return QUERIED::desc();                                                                    \
    }

// The component description TevbCompSpec##NAME of the objects of class OBJ, whose styles are of
// class STYLE and whose style id STYLEID reads (TevCompSpecOf): its declaration, then its runtime
// class and creation.
#define TEVB_DECLARE_COMPSPEC(NAME, OBJ, STYLE, STYLEID)                                           \
    class TevbCompSpec##NAME : public TevCompSpecOf<OBJ, STYLE, STYLEID> {                         \
        TEV_RX_DECLARE_MEMBERS(TevbCompSpec##NAME);                                                \
                                                                                                   \
    public:                                                                                        \
        static ZkRxObject* create();                                                               \
    }
#define TEVB_DEFINE_COMPSPEC(NAME)                                                                 \
    TEV_RX_DEFINE_FILED(TevbCompSpec##NAME, TevCompSpec, &TevbCompSpec##NAME::create)              \
    ZkRxObject* TevbCompSpec##NAME::create() {                                                     \
        return new TevbCompSpec##NAME;                                                             \
    }
// The same for a member family TevbDb##NAME with its style TevbDb##NAME##Style, the member's
// style id read by TevbMemberStyleIdReader.
#define TEVB_DECLARE_MEMBER_COMPSPEC(NAME)                                                         \
    TEVB_DECLARE_COMPSPEC(NAME, TevbDb##NAME, TevbDb##NAME##Style, TevbMemberStyleIdReader)

// The unit of the properties whose values are lengths in the drawing's units.
constexpr TevScheduleUnit kTevbLengthUnit = TevScheduleUnit::kLength;

// A property a query registers under the display name of a string resource, with its value's
// unit (a length in the drawing's units, an angle); none by default.
struct TevbNamedProperty {
    int32_t id;
    int resource;
    TevScheduleUnit unit = TevScheduleUnit::kNone;
};

// Registers the rows in the order given.
inline void tevbRegisterNamed(TevbQueryTevbDbBldSrvMember& query,
                              std::initializer_list<TevbNamedProperty> rows) {
    for (const TevbNamedProperty& r : rows)
        query.registerNamed(r.id, r.resource, r.unit);
}

// Any query (the member queries and those derived straight from TevQuery) registers a table.
template <size_t N>
void tevbRegisterNamed(TevQuery& query, const TevbNamedProperty (&rows)[N]) {
    for (const TevbNamedProperty& r : rows)
        query.registerProperty(r.id, tevbScheduleString(r.resource), r.unit);
}

// The registration of a query derived straight from TevQuery: the library's, then the table's
// rows; the library's failure is answered as it is.
template <size_t N>
Zkad::ErrorStatus tevbRegisterAfterLibrary(TevQuery& query, const TevbNamedProperty (&rows)[N]) {
    const Zkad::ErrorStatus es = query.TevQuery::registerProperties();
    if (es != Zkad::eOk) return es;
    tevbRegisterNamed(query, rows);
    return Zkad::eOk;
}

// Registers base + code for each catalog code in the order given.
inline void tevbRegisterCatalog(TevbQueryTevbDbBldSrvMember& query, int32_t base,
                                std::initializer_list<int32_t> codes) {
    for (int32_t code : codes)
        query.registerCatalogProperty(base, code);
}

// One id a member query answers itself: through one of its getters, or as the catalog field
// catalogCode of the member's style (getCatalogProperty).
template <class Q> struct TevbQueryRow {
    using Getter = Zkad::ErrorStatus (Q::*)(ZkDbObject*, TevScheduleValue&);
    constexpr TevbQueryRow(int32_t id, Getter getter) : id(id), getter(getter) {}
    constexpr TevbQueryRow(int32_t id, int32_t catalogCode) : id(id), catalogCode(catalogCode) {}
    int32_t id;
    Getter getter = nullptr;
    int32_t catalogCode = 0;
};

// The dispatch of a member query: catalog field id - threshold at or above threshold, an id of
// the rows as its row says, any other id the dispatch of its parent query, Parent. A query that
// answers ids beside its rows answers them before it hands over. The getters are called as the
// query's virtual functions, so a derived query's override answers.
template <class Parent, class Q, class Rows>
Zkad::ErrorStatus tevbQueryDispatch(Q& query, ZkDbObject* obj, int32_t id, TevScheduleValue& value,
                                    int32_t threshold, const Rows& rows) {
    if (id >= threshold) return query.getCatalogProperty(obj, value, id - threshold);
    for (const TevbQueryRow<Q>& row : rows) {
        if (row.id != id) continue;
        if (row.getter) return (query.*row.getter)(obj, value);
        return query.getCatalogProperty(obj, value, row.catalogCode);
    }
    return query.Parent::getPropertyValue(obj, id, value);
}

// The catalog thresholds of the member queries: at or above its threshold a query answers
// catalog field id - threshold. A family's query (straight runs, fittings, multi-segment members,
// custom fittings, schematic lines, the part base) has the family threshold; a query of one type
// of a family (ducts, duct fittings, flexible pipes, generic parts, fixtures, schematic symbols,
// wires) the type threshold; the parts of some classifications, devices and panels the typed-part
// threshold.
constexpr int32_t kTevbFamilyThreshold = 15000;
constexpr int32_t kTevbTypeThreshold = 20000;
constexpr int32_t kTevbTypedPartThreshold = 21000;

// What a member query of class Q answers and registers beside its parent query: its catalog
// threshold and rows (tevbQueryDispatch), the ids it registers after its parent's by name
// resource, in the order given, and then the catalog codes it registers above its threshold.
template <class Q> struct TevbQueryTable {
    int32_t threshold;
    std::initializer_list<TevbQueryRow<Q>> rows;
    std::initializer_list<TevbNamedProperty> named;
    std::initializer_list<int32_t> catalog;
};

// The registration of a member query by its table: its parent's (whose status is not asked),
// then the table's names and catalog codes. 0.
template <class Parent, class Q>
Zkad::ErrorStatus tevbRegisterTable(Q& query, const TevbQueryTable<Q>& table) {
    query.Parent::registerProperties();
    tevbRegisterNamed(query, table.named);
    tevbRegisterCatalog(query, table.threshold, table.catalog);
    return Zkad::eOk;
}

// A member query whose own ids and registration are its table TABLE (a TevbQueryTable of the
// class): its runtime class, creation and queried class (TEVB_DEFINE_QUERY), its dispatch (the
// table's threshold and rows, then PARENT's) and its registration (tevbRegisterTable).
#define TEVB_DEFINE_TABLE_QUERY(CLASS, PARENT, QUERIED, TABLE)                                     \
    TEVB_DEFINE_QUERY(CLASS, PARENT, QUERIED)                                                      \
    Zkad::ErrorStatus CLASS::getPropertyValue(ZkDbObject* obj, int32_t id,                         \
                                              TevScheduleValue& value) {                           \
        return tevbQueryDispatch<PARENT>(*this, obj, id, value, TABLE.threshold, TABLE.rows);      \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::registerProperties() {                                                \
        return tevbRegisterTable<PARENT>(*this, TABLE);                                            \
    }

// An answer read from the style of class S of an object of class Member: worked out once per
// style and code in a walk (kind tells the answers apart) from the style opened for read, or
// unopened when it does not open; for a style of class S itself, its answer. Any other object:
// 46. answer(S& style, TevScheduleValue& value) answers.
template <class Member, class S, class Fn>
Zkad::ErrorStatus tevbStyleAnswer(ZkDbObject* obj, TevScheduleValue& value, const void* kind,
                                  int32_t code, Zkad::ErrorStatus unopened, Fn answer) {
    if (Member* member = Member::cast(obj)) {
        const ZkDbObjectId styleId = member->getStyleId();
        return tevScheduleSharedValue(kind, styleId, code, value, [&](TevScheduleValue& v) {
            ZkDbObjectPointer<S> style(styleId, ZkDb::kForRead);
            if (!style) return unopened;
            return answer(*style.object(), v);
        });
    }
    if (S* style = S::cast(obj)) return answer(*style, value);
    return Zkad::eWrongObjectType;
}

// Answers what getter gives for an object of class Obj: a real for a floating value, a Boolean
// for a bool, an integer for another integral one, else a text. Any other object: 46 and the value
// as it was. Obj is named where the getter is inherited from a shared base (the getter's class
// would accept more).
template <class Obj, class R, class C>
Zkad::ErrorStatus tevbAnswerOfClass(ZkDbObject* obj, TevScheduleValue& value,
                                    R (C::*getter)() const) {
    const Obj* object = Obj::cast(obj);
    if (!object) return Zkad::eWrongObjectType;
    using V = std::decay_t<R>;
    if constexpr (std::is_floating_point_v<V>)
        value.setReal((object->*getter)());
    else if constexpr (std::is_same_v<V, bool>)
        value.setBoolean((object->*getter)());
    else if constexpr (std::is_integral_v<V>)
        value.setInteger(static_cast<int32_t>((object->*getter)()));
    else
        value.setText(std::string((object->*getter)()));
    return Zkad::eOk;
}

// The text getter writes for an object of class Obj (its status is not asked); when it is empty
// and ownFirst, what the query's system names (105) answer instead. Any other object: 46.
template <class Obj, class Q, class C>
Zkad::ErrorStatus tevbTextAnswer(Q& query, ZkDbObject* obj, TevScheduleValue& value,
                                 Zkad::ErrorStatus (C::*getter)(std::string&) const,
                                 bool ownFirst = false) {
    const Obj* object = Obj::cast(obj);
    if (!object) return Zkad::eWrongObjectType;
    std::string text;
    (object->*getter)(text);
    if (ownFirst && text.empty()) return query.getSystemName(obj, value);
    value.setText(text);
    return Zkad::eOk;
}

// The same for a getter of the object's own class T.
template <class T, class R>
Zkad::ErrorStatus tevbAnswerOf(ZkDbObject* obj, TevScheduleValue& value, R (T::*getter)() const) {
    return tevbAnswerOfClass<T>(obj, value, getter);
}

// The text getter gives of the object of class T that id opens for read; an object that does not
// open leaves the value as it was. 0.
template <class T, class C>
Zkad::ErrorStatus tevbOpenedText(const ZkDbObjectId& id, TevScheduleValue& value,
                                 Zkad::ErrorStatus (C::*getter)(std::string&) const) {
    ZkDbObjectPointer<T> object(id, ZkDb::kForRead);
    if (!object) return Zkad::eOk;
    std::string text;
    (object.object()->*getter)(text);
    value.setText(text);
    return Zkad::eOk;
}
