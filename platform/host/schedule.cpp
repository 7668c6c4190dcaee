#include "host/schedule.h"

#include "tevbase/classification.h"
#include "tevscheduledata/registries.h"
#include "zk/rx/object.h"

#include <memory>
#include <ostream>
#include <vector>

bool vhParseScheduleFormat(const std::string& text, TevScheduleFormat& format) {
    static const struct {
        const char* name;
        TevScheduleFormat format;
    } kForms[] = {{"text", TevScheduleFormat::kText},
                  {"csv", TevScheduleFormat::kCsv},
                  {"tsv", TevScheduleFormat::kTsv}};
    for (const auto& form : kForms) {
        if (text != form.name) continue;
        format = form.format;
        return true;
    }
    return false;
}

int vhWriteSchedule(ZkDbDatabase* db, const std::string& queryName, TevScheduleFormat format,
                    std::ostream& out, std::ostream& errors,
                    const TevScheduleProgressFn& progress) {
    std::vector<std::unique_ptr<ZkRxObject>> made;
    std::vector<TevQuery*> queries;
    bool found = false;
    if (TevClassListRegistry* registry = tevScheduleQueryRegistry()) {
        for (ZkRxClass* cls : registry->classes()) {
            if (!queryName.empty() && cls->name() != queryName) continue;
            found = true;
            made.emplace_back(cls->create());
            if (TevQuery* query = TevQuery::cast(made.back().get())) queries.push_back(query);
        }
    }
    if (!queryName.empty() && !found) {
        errors << "no registered query " << queryName << "\n";
        return 2;
    }
    std::vector<TevScheduleResult> results;
    tevEvaluateScheduleQueries(queries, db, results, &tevScheduleClassificationOf, progress);
    int status = 0;
    for (const TevScheduleResult& result : results) {
        if (result.status != Zkad::eOk) {
            errors << result.table.queryName << ": " << Zkad::errorStatusText(result.status)
                   << "\n";
            status = 1;
            continue;
        }
        tevWriteScheduleTable(result.table, format, out);
    }
    out.flush();
    return out ? status : 1;
}
