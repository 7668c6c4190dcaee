#pragma once

#include "tevscheduledata/value.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/rx/object.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class ZkDbDatabase;
class ZkDbObject;

// The unit of a property's value, which a table's header names beside the property: a length in
// the drawing's units, an angle in degrees or in grads. A value without one (a count, a text, a
// value whose unit its table names in a column of its own) has none.
enum class TevScheduleUnit { kNone, kLength, kDegrees, kGrads, kArea, kVolume };

// A property a query offers: its id, display name and unit.
struct TevQueryProperty {
    int32_t id = 0;
    std::string name;
    TevScheduleUnit unit = TevScheduleUnit::kNone;
};

// The base of the query classes through which an application publishes its objects' properties
// to schedules. The library creates a query from its registered class, calls registerProperties
// once to learn the ids and names it offers, and then getPropertyValue for each object and
// property a schedule shows. An object reaches a query open; the query never closes it.
//
// The library's own properties, which every query registers first and answers when no derived
// class does: 1 "Handle" (the object's handle as hexadecimal text) and 2 "Object Class" (the
// name of the object's runtime class). Every other id the base does not know answers 22.
class TevQuery : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(TevQuery);

public:
    static constexpr int32_t kHandleProperty = 1;
    static constexpr int32_t kObjectClassProperty = 2;

    // The class whose objects the query answers for; null in the base.
    virtual ZkRxClass* getQueriedClass() const;
    // The classifications an object's style must have to be scheduled by this query. For a
    // query that does not filter by classification (the base) the list is empty and every
    // object of the class is scheduled.
    virtual Zkad::ErrorStatus getClassificationFilter(ZkDbDatabase* db,
                                                      std::vector<ZkDbObjectId>& ids) const;
    // Whether the query schedules only objects whose style has a classification of its filter;
    // false in the base. Such a query whose filter names nothing (a drawing holding none of its
    // classifications) schedules no object.
    virtual bool filtersByClassification() const;
    // The value of property id of obj: the library's own properties here, 22 for other ids, 15
    // for a null object.
    virtual Zkad::ErrorStatus getPropertyValue(ZkDbObject* obj, int32_t id,
                                               TevScheduleValue& value);
    // Registers the library's own properties.
    virtual Zkad::ErrorStatus registerProperties();

    // Registers (this query, id, name) with the value's unit: 23 when the id is registered
    // already (the first name stays).
    Zkad::ErrorStatus registerProperty(int32_t id, const std::string& name,
                                       TevScheduleUnit unit = TevScheduleUnit::kNone);
    const std::vector<TevQueryProperty>& properties() const { return properties_; }
    bool hasProperty(int32_t id) const;
    // Forgets the registered properties, so that registerProperties may run again.
    void clearProperties() { properties_.clear(); }

private:
    std::vector<TevQueryProperty> properties_;
};

// One object's row of a schedule table: the value and status of every registered property, in
// the query's registration order.
struct TevScheduleCell {
    Zkad::ErrorStatus status = Zkad::eOk;
    TevScheduleValue value;
};
struct TevScheduleRow {
    ZkDbObjectId id;
    std::vector<TevScheduleCell> cells;
};
struct TevScheduleTable {
    std::string queryName;
    std::vector<TevQueryProperty> columns;
    std::vector<TevScheduleRow> rows;
};

// The classification of an object's style (null when it has none); supplied by the caller,
// since styles are the object framework's business, not the library's.
using TevScheduleClassificationFn = Zkad::ErrorStatus (*)(const ZkDbObject* obj,
                                                          ZkDbObjectId& classification);

// Evaluates a query over a drawing: every object of the query's class (and of classes derived
// from it), erased ones left out, whose style's classification is in the query's filter when
// the filter is not empty, in handle order, with the value and status of every property the
// query registers. Registers the query's properties first when it has none. 15 for a null
// database, 46 for a query without a queried class, the filter's status when it fails; objects
// that do not open are left out.
Zkad::ErrorStatus tevEvaluateScheduleQuery(TevQuery& query, ZkDbDatabase* db,
                                           TevScheduleTable& table,
                                           TevScheduleClassificationFn classificationOf);

// One query's answer in an evaluation of several: its status and its table, as
// tevEvaluateScheduleQuery answers them for the query alone.
struct TevScheduleResult {
    Zkad::ErrorStatus status = Zkad::eOk;
    TevScheduleTable table;
};

// Told how far a walk of the drawing has come: the objects walked and the objects there are.
using TevScheduleProgressFn = std::function<void(size_t walked, size_t total)>;

// Evaluates several queries in one walk of the drawing: each object is opened once and handed
// to the queries of its class, those whose queried class is its runtime class or one of its
// parents; its classification is asked at most once. results gets one entry per query, in the
// order given, each what tevEvaluateScheduleQuery answers for that query alone (a query that
// fails before the walk takes no part in it). 15 for a null database (every result says so too),
// otherwise 0. progress, when given, hears of the walk now and then and at its end.
Zkad::ErrorStatus tevEvaluateScheduleQueries(const std::vector<TevQuery*>& queries,
                                             ZkDbDatabase* db,
                                             std::vector<TevScheduleResult>& results,
                                             TevScheduleClassificationFn classificationOf,
                                             const TevScheduleProgressFn& progress = {});

// The forms a schedule table is written in.
enum class TevScheduleFormat {
    // A heading with the query's name and the count of objects, then per object its handle and,
    // a line each, every column's id, name and value ("<status N>" for a property that failed).
    kText,
    // A table a spreadsheet reads: a line with the query's name, a header line of the
    // properties' names (each with its unit in brackets where the value has one: "Length (in)")
    // and a last column "Status", then a line per object with a cell per property. A property
    // that failed leaves its cell empty and is named with its status in words in the object's
    // Status cell ("Length: key not found", several joined by "; "), so that every line has as
    // many cells as the header and a failure stays on the line of its object. A field holding
    // the separator, a double quote, a carriage return or a line feed is quoted, its double
    // quotes doubled (RFC 4180). Numbers are written as numbers, and so is a number a formatter
    // wrote out as text (TevScheduleValue::setNumberText). A text value that begins like a
    // spreadsheet formula ("=", "+", "-", "@", a tab, a carriage return), or that a spreadsheet
    // would read as a number or a date (a handle "1E1", "100"), is written after an apostrophe,
    // so that a spreadsheet shows it as the text it is and runs nothing. kCsv separates by
    // commas and ends lines with CR LF; kTsv separates by tabs and ends lines with LF. An empty
    // line follows each table. A table written alone (TevScheduleHeading::alone) has neither
    // the line with the query's name nor the empty line: a spreadsheet opens it as it is.
    kCsv,
    kTsv,
};

// What a table's heading says beside its columns: whether it is the only table of what is
// written (see kCsv), and the name of the drawing's length unit ("in"), which the header gives
// lengths (none when empty).
struct TevScheduleHeading {
    bool alone = false;
    std::string lengthUnit;
    // The units areas and volumes are answered in ("sq ft", "cu m").
    std::string areaUnit;
    std::string volumeUnit;
};

// Writes the table in a form.
void tevWriteScheduleTable(const TevScheduleTable& table, TevScheduleFormat format,
                           std::ostream& out);
// The table in the text form.
std::string tevScheduleTableText(const TevScheduleTable& table);
