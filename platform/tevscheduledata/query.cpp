#include "tevscheduledata/query.h"

#include "zk/db/database.h"
#include "zk/db/object.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

ZK_RX_DEFINE_MEMBERS(TevQuery, ZkRxObject)

namespace {

std::string hexHandle(const ZkDbObjectId& id) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(id.handle()));
    return buffer;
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

Zkad::ErrorStatus TevQuery::registerProperty(int32_t id, const std::string& name) {
    if (hasProperty(id)) return Zkad::eDuplicateKey;
    properties_.push_back({id, name});
    return Zkad::eOk;
}

bool TevQuery::hasProperty(int32_t id) const {
    return std::any_of(properties_.begin(), properties_.end(),
                       [id](const TevQueryProperty& p) { return p.id == id; });
}

Zkad::ErrorStatus tevEvaluateScheduleQuery(TevQuery& query, ZkDbDatabase* db,
                                           TevScheduleTable& table,
                                           TevScheduleClassificationFn classificationOf) {
    table = TevScheduleTable();
    table.queryName = query.isA()->name();
    if (!db) return Zkad::eNullObjectPointer;
    ZkRxClass* cls = query.getQueriedClass();
    if (!cls) return Zkad::eWrongObjectType;
    if (query.properties().empty()) query.registerProperties();
    std::vector<ZkDbObjectId> filter;
    Zkad::ErrorStatus es = query.getClassificationFilter(db, filter);
    if (es != Zkad::eOk) return es;
    table.columns = query.properties();
    // A filter naming no classification of the drawing leaves no object to schedule.
    if (filter.empty() && query.filtersByClassification()) return Zkad::eOk;
    for (const ZkDbObjectId& id : db->objectIds()) {
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        if (!obj || !obj->isKindOf(cls)) continue;
        if (!filter.empty()) {
            ZkDbObjectId classification;
            if (!classificationOf || classificationOf(obj.object(), classification) != Zkad::eOk)
                continue;
            if (std::find(filter.begin(), filter.end(), classification) == filter.end()) continue;
        }
        TevScheduleRow row;
        row.id = id;
        for (const TevQueryProperty& p : table.columns) {
            TevScheduleCell cell;
            cell.status = query.getPropertyValue(obj.object(), p.id, cell.value);
            row.cells.push_back(std::move(cell));
        }
        table.rows.push_back(std::move(row));
    }
    return Zkad::eOk;
}

std::string tevScheduleTableText(const TevScheduleTable& table) {
    std::ostringstream out;
    out << table.queryName << " (" << table.rows.size() << " objects)\n";
    for (const TevScheduleRow& row : table.rows) {
        out << "  " << hexHandle(row.id) << "\n";
        for (size_t i = 0; i < row.cells.size() && i < table.columns.size(); ++i) {
            const TevScheduleCell& cell = row.cells[i];
            out << "    " << table.columns[i].id << " " << table.columns[i].name << ": ";
            if (cell.status == Zkad::eOk)
                out << cell.value.display();
            else
                out << "<status " << static_cast<int>(cell.status) << ">";
            out << "\n";
        }
    }
    return out.str();
}
