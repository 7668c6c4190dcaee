#include "tevscheduledata/query.h"
#include "tevscheduledata/schedulewalk.h"
#include "tevscheduledata/walkmemo.h"

#include "zk/db/database.h"
#include "zk/db/object.h"
#include "zk/statuswords.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <sstream>
#include <unordered_map>

ZK_RX_DEFINE_MEMBERS(TevQuery, ZkRxObject)

namespace {

// Appends a handle as upper-case hexadecimal ("%llX").
void appendHexHandle(const ZkDbObjectId& id, std::string& out) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, id.handle(), 16);
    for (char* c = buffer; c != r.ptr; ++c)
        if (*c >= 'a' && *c <= 'f') *c = static_cast<char>(*c - 'a' + 'A');
    out.append(buffer, r.ptr);
}

std::string hexHandle(const ZkDbObjectId& id) {
    std::string text;
    appendHexHandle(id, text);
    return text;
}

} // namespace

ZkRxClass* TevQuery::getQueriedClass() const {
    return nullptr;
}

Zkad::ErrorStatus TevQuery::getClassificationFilter(ZkDbDatabase*,
                                                    std::vector<ZkDbObjectId>& ids) const {
    ids.clear();
    return Zkad::eOk;
}

bool TevQuery::filtersByClassification() const {
    return false;
}

Zkad::ErrorStatus TevQuery::getPropertyValue(ZkDbObject* obj, int32_t id, TevScheduleValue& value) {
    if (!obj) return Zkad::eNullObjectPointer;
    switch (id) {
    case kHandleProperty:
        value.setText(hexHandle(obj->objectId()));
        return Zkad::eOk;
    case kObjectClassProperty:
        value.setText(obj->isA()->name());
        return Zkad::eOk;
    default:
        return Zkad::eKeyNotFound;
    }
}

Zkad::ErrorStatus TevQuery::registerProperties() {
    registerProperty(kHandleProperty, "Handle");
    registerProperty(kObjectClassProperty, "Object Class");
    return Zkad::eOk;
}

Zkad::ErrorStatus TevQuery::registerProperty(int32_t id, const std::string& name,
                                             TevScheduleUnit unit) {
    if (hasProperty(id)) return Zkad::eDuplicateKey;
    properties_.push_back({id, name, unit});
    return Zkad::eOk;
}

bool TevQuery::hasProperty(int32_t id) const {
    return std::any_of(properties_.begin(), properties_.end(),
                       [id](const TevQueryProperty& p) { return p.id == id; });
}

Zkad::ErrorStatus tevEvaluateScheduleQuery(TevQuery& query, ZkDbDatabase* db,
                                           TevScheduleTable& table,
                                           TevScheduleClassificationFn classificationOf) {
    std::vector<TevScheduleResult> results;
    tevEvaluateScheduleQueries({&query}, db, results, classificationOf);
    table = std::move(results.front().table);
    return results.front().status;
}

namespace {

// A query taking part in a walk: its filter, learnt before the walk.
struct WalkingQuery {
    TevQuery* query = nullptr;
    size_t index = 0;
    TevScheduleResult* result = nullptr;
    std::vector<ZkDbObjectId> filter;
};

// The queries of each runtime class met in a walk: those whose queried class is the class or
// one of its parents, in the order the queries were given. Worked out once per class.
class QueriesByClass {
public:
    QueriesByClass(std::vector<WalkingQuery>& queries) : queries_(queries) {}

    const std::vector<WalkingQuery*>& of(const ZkRxClass* cls) {
        auto found = byClass_.find(cls);
        if (found != byClass_.end()) return found->second;
        std::vector<WalkingQuery*>& mine = byClass_[cls];
        for (WalkingQuery& q : queries_)
            if (cls && cls->isDerivedFrom(q.query->getQueriedClass())) mine.push_back(&q);
        return mine;
    }

private:
    std::vector<WalkingQuery>& queries_;
    // Looked up only: the order of its entries is never seen.
    std::unordered_map<const ZkRxClass*, std::vector<WalkingQuery*>> byClass_;
};

// How often a walk reports its progress, in objects.
constexpr size_t kProgressStep = 1024;

} // namespace

Zkad::ErrorStatus tevWalkScheduleQueries(const std::vector<TevQuery*>& queries, ZkDbDatabase* db,
                                         std::vector<TevScheduleResult>& results,
                                         TevScheduleClassificationFn classificationOf,
                                         const TevScheduleRowFn& onRow,
                                         const TevScheduleProgressFn& progress) {
    results.assign(queries.size(), TevScheduleResult());
    std::vector<WalkingQuery> walking;
    for (size_t i = 0; i < queries.size(); ++i) {
        TevQuery& query = *queries[i];
        TevScheduleResult& result = results[i];
        result.table.queryName = query.isA()->name();
        if (!db) {
            result.status = Zkad::eNullObjectPointer;
            continue;
        }
        if (!query.getQueriedClass()) {
            result.status = Zkad::eWrongObjectType;
            continue;
        }
        if (query.properties().empty()) query.registerProperties();
        WalkingQuery q{&query, 0, &result, {}};
        result.status = query.getClassificationFilter(db, q.filter);
        if (result.status != Zkad::eOk) continue;
        result.table.columns = query.properties();
        // A filter naming no classification of the drawing leaves no object to schedule.
        if (q.filter.empty() && query.filtersByClassification()) continue;
        q.index = i;
        walking.push_back(std::move(q));
    }
    if (!db) return Zkad::eNullObjectPointer;

    // What the getters read beside the walked objects is read once for the whole walk.
    TevScheduleWalkScope scope;
    QueriesByClass queriesOf(walking);
    TevScheduleRow row;
    const std::vector<ZkDbObjectId> ids =
        walking.empty() ? std::vector<ZkDbObjectId>() : db->objectIds();
    for (size_t walked = 0; walked < ids.size(); ++walked) {
        if (progress && walked % kProgressStep == 0) progress(walked, ids.size());
        const ZkDbObjectId& id = ids[walked];
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        if (!obj) continue;
        const std::vector<WalkingQuery*>& mine = queriesOf.of(obj->isA());
        bool classified = false;
        Zkad::ErrorStatus classifiedStatus = Zkad::eOk;
        ZkDbObjectId classification;
        for (WalkingQuery* q : mine) {
            if (!q->filter.empty()) {
                if (!classified) {
                    classified = true;
                    classifiedStatus = classificationOf
                                           ? classificationOf(obj.object(), classification)
                                           : Zkad::eNullObjectPointer;
                }
                if (classifiedStatus != Zkad::eOk) continue;
                if (std::find(q->filter.begin(), q->filter.end(), classification) ==
                    q->filter.end())
                    continue;
            }
            // One row serves every query and object: its cells are emptied, not made anew.
            const std::vector<TevQueryProperty>& columns = q->result->table.columns;
            row.id = id;
            row.cells.resize(columns.size());
            for (size_t c = 0; c < columns.size(); ++c) {
                TevScheduleCell& cell = row.cells[c];
                cell.value.clear();
                cell.status = q->query->getPropertyValue(obj.object(), columns[c].id, cell.value);
            }
            if (onRow) onRow(q->index, row);
        }
    }
    if (progress) progress(ids.size(), ids.size());
    return Zkad::eOk;
}

Zkad::ErrorStatus tevEvaluateScheduleQueries(const std::vector<TevQuery*>& queries,
                                             ZkDbDatabase* db,
                                             std::vector<TevScheduleResult>& results,
                                             TevScheduleClassificationFn classificationOf,
                                             const TevScheduleProgressFn& progress) {
    return tevWalkScheduleQueries(
        queries, db, results, classificationOf,
        [&](size_t query, const TevScheduleRow& row) { results[query].table.rows.push_back(row); },
        progress);
}

namespace {

// A row in text: its handle, then a line per column from the column's line start (lineStarts,
// see TevScheduleRowWriter) and its value or status.
void appendTextRow(const std::vector<std::string>& lineStarts, const TevScheduleRow& row,
                   std::string& out) {
    out += "  ";
    appendHexHandle(row.id, out);
    out += '\n';
    char number[16];
    for (size_t i = 0; i < row.cells.size() && i < lineStarts.size(); ++i) {
        const TevScheduleCell& cell = row.cells[i];
        out += lineStarts[i];
        if (cell.status == Zkad::eOk) {
            cell.value.appendDisplay(out);
        } else {
            out += "<status ";
            out.append(
                number,
                std::to_chars(number, number + sizeof number, static_cast<int>(cell.status)).ptr);
            out += '>';
        }
        out += '\n';
    }
}

// Appends a field, quoted when it holds the separator, a double quote or a line break.
void appendField(std::string& line, const std::string& field, char separator) {
    if (field.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) {
        line += field;
        return;
    }
    line += '"';
    for (char c : field) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

// Whether a text is a plain decimal number ("-90.00", "12"), which a spreadsheet and a CSV
// reader both read as that number.
bool isPlainNumber(const std::string& text) {
    size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    const size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == digits) return false;
    if (i == text.size()) return true;
    if (text[i] != '.' || ++i == text.size()) return false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    return i == text.size();
}

// Whether a spreadsheet may read a text as a number, a date or a time: it holds a digit and
// nothing but digits, blanks and the marks numbers are written with ("1E1", "100", "3/4",
// "1,5", "12:30", "2 1/2", "(5)", "5%", "$5"). A list ("1.0, 2.5") is no number.
bool readsAsNumber(const std::string& text) {
    if (text.find(", ") != std::string::npos) return false;
    bool digit = false;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digit = true;
            continue;
        }
        if (std::string(" .,:/-+eE%$()").find(c) == std::string::npos) return false;
    }
    return digit;
}

// A cell's text for a spreadsheet. Numbers are written as they are, so a negative length stays
// a number, and so is a number a formatter wrote out as text (an angle of "-90.00"). A text the
// drawing holds (a handle, a name) stays a text: one that begins like a formula ("=", "+",
// "-", "@", a tab or a carriage return), which a spreadsheet would run, or that it would read
// as a number or a date (the handle "1E1" as 10), is written after an apostrophe.
std::string spreadsheetText(const TevScheduleValue& value) {
    std::string text = value.display();
    if (value.kind() != TevScheduleValue::kText || text.empty()) return text;
    if (value.isNumberText() && isPlainNumber(text)) return text;
    if (std::string("=+-@\t\r").find(text.front()) != std::string::npos || readsAsNumber(text))
        text.insert(text.begin(), '\'');
    return text;
}

// What a header adds to a column's name for its unit: " (in)", " (deg)"; nothing without one.
std::string unitSuffix(TevScheduleUnit unit, const TevScheduleHeading& heading) {
    switch (unit) {
    case TevScheduleUnit::kLength:
        return heading.lengthUnit.empty() ? std::string() : " (" + heading.lengthUnit + ")";
    case TevScheduleUnit::kArea:
        return heading.areaUnit.empty() ? std::string() : " (" + heading.areaUnit + ")";
    case TevScheduleUnit::kVolume:
        return heading.volumeUnit.empty() ? std::string() : " (" + heading.volumeUnit + ")";
    case TevScheduleUnit::kDegrees:
        return " (deg)";
    case TevScheduleUnit::kGrads:
        return " (grad)";
    case TevScheduleUnit::kNone:
        break;
    }
    return {};
}

char separatorOf(TevScheduleFormat format) {
    return format == TevScheduleFormat::kTsv ? '\t' : ',';
}

const char* lineEndOf(TevScheduleFormat format) {
    return format == TevScheduleFormat::kCsv ? "\r\n" : "\n";
}

void appendSeparatedRow(const TevScheduleTable& table, const TevScheduleRow& row,
                        TevScheduleFormat format, std::string& out) {
    const char separator = separatorOf(format);
    std::string statuses;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const TevScheduleCell* cell = i < row.cells.size() ? &row.cells[i] : nullptr;
        if (cell && cell->status == Zkad::eOk) {
            appendField(out, spreadsheetText(cell->value), separator);
        } else if (cell) {
            if (!statuses.empty()) statuses += "; ";
            statuses += table.columns[i].name + ": " + Zkad::errorStatusWords(cell->status);
        }
        out += separator;
    }
    appendField(out, statuses, separator);
    out += lineEndOf(format);
}

} // namespace

void tevAppendScheduleHeading(const TevScheduleTable& table, size_t rows, TevScheduleFormat format,
                              std::string& out, const TevScheduleHeading& heading) {
    if (format == TevScheduleFormat::kText) {
        out += table.queryName + " (" + std::to_string(rows) + " objects)\n";
        return;
    }
    const char separator = separatorOf(format);
    if (!heading.alone) {
        appendField(out, table.queryName, separator);
        out += lineEndOf(format);
    }
    // A name that two properties of a query share (a property and its version for one family,
    // named alike) is told apart by the later one's id, so that the header's names are unique.
    std::vector<std::string> names;
    names.reserve(table.columns.size());
    for (const TevQueryProperty& column : table.columns) {
        std::string name = column.name + unitSuffix(column.unit, heading);
        if (std::find(names.begin(), names.end(), name) != names.end())
            name += " [" + std::to_string(column.id) + "]";
        appendField(out, name, separator);
        out += separator;
        names.push_back(std::move(name));
    }
    out += "Status";
    out += lineEndOf(format);
}

TevScheduleRowWriter::TevScheduleRowWriter(const TevScheduleTable& table, TevScheduleFormat format)
    : table_(table), format_(format) {
    if (format != TevScheduleFormat::kText) return;
    lineStarts_.reserve(table.columns.size());
    char number[16];
    for (const TevQueryProperty& column : table.columns) {
        std::string start = "    ";
        start.append(number, std::to_chars(number, number + sizeof number, column.id).ptr);
        start += ' ';
        start += column.name;
        start += ": ";
        lineStarts_.push_back(std::move(start));
    }
}

void TevScheduleRowWriter::append(const TevScheduleRow& row, std::string& out) const {
    if (format_ == TevScheduleFormat::kText)
        appendTextRow(lineStarts_, row, out);
    else
        appendSeparatedRow(table_, row, format_, out);
}

void tevAppendScheduleRow(const TevScheduleTable& table, const TevScheduleRow& row,
                          TevScheduleFormat format, std::string& out) {
    TevScheduleRowWriter(table, format).append(row, out);
}

void tevAppendScheduleEnd(TevScheduleFormat format, std::string& out,
                          const TevScheduleHeading& heading) {
    if (format != TevScheduleFormat::kText && !heading.alone) out += lineEndOf(format);
}

void tevWriteScheduleTable(const TevScheduleTable& table, TevScheduleFormat format,
                           std::ostream& out) {
    std::string text;
    tevAppendScheduleHeading(table, table.rows.size(), format, text);
    const TevScheduleRowWriter writer(table, format);
    for (const TevScheduleRow& row : table.rows) {
        writer.append(row, text);
        // Written a block at a time, so that a large table is never held twice.
        if (text.size() < (1u << 16)) continue;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
    }
    tevAppendScheduleEnd(format, text);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string tevScheduleTableText(const TevScheduleTable& table) {
    std::ostringstream out;
    tevWriteScheduleTable(table, TevScheduleFormat::kText, out);
    return out.str();
}
