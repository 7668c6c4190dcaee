/*
 * Checks the free functions through which lower code asks for drawing data, the services and edit
 * notices, first with null installed and then with a recorder. Each test swaps the shared access
 * object with tevbSetFrameAccess, calls the functions, and looks at their answers or at what the
 * recorder kept. That object outlives a test, so a guard declared first installs the frame's own
 * again.
 */
#include "tessaly45/base/frameaccess.h"

#include "tessaly45/base/drawingdata.h"
#include "tessaly45/frame/services.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <vector>

namespace base_frameaccess_test {

namespace {

// Answers of its own, recording what the lower folders asked.
class RecordingAccess : public TevbFrameAccess {
public:
    TevDatabaseData* drawingData(ZkDbDatabase* db, bool create) const override {
        // The question is recorded before the null answer goes back, so even a call that finds
        // nothing leaves its trace.
        asked.push_back({db, create});
        return nullptr;
    }
    TevbServiceState* serviceState() const override { return &state; }
    void noticeObjectEdit(const ZkDbObjectId& id) const override { notices.push_back(id); }

    struct Ask {
        ZkDbDatabase* db;
        bool create;
        bool operator==(const Ask& o) const { return db == o.db && create == o.create; }
    };
    // The overridden methods are const, so the records they append to have to be mutable.
    mutable std::vector<Ask> asked;
    mutable std::vector<ZkDbObjectId> notices;
    mutable TevbServiceState state;
};

// Puts the frame's answers back however the test ends.
struct FrameAccessRestore {
    ~FrameAccessRestore() { tessalyInstallFrameAccess(); }
};

} // namespace

TEST(FrameAccess, WithNothingInstalledTheAnswersAreThoseOfAModuleWithoutServices) {
    FrameAccessRestore restore;
    tevbSetFrameAccess(nullptr);
    ZkDbDatabase db;
    EXPECT_EQ(tevbDrawingData(&db), nullptr);
    EXPECT_EQ(tevbFindDrawingData(&db), nullptr);
    EXPECT_EQ(tevbDrawingPart<TevbSettingsDrawingData>(&db), nullptr);
    EXPECT_EQ(tevbServiceState(), nullptr);
    EXPECT_FALSE(tevbHasServices());
    EXPECT_EQ(tevbApplication(), nullptr);
    tevbNoticeObjectEdit(ZkDbObjectId(&db, 5));
    // No member indexes: whatever the caller held is replaced by none.
    TevSpatialIndex* first = reinterpret_cast<TevSpatialIndex*>(&db);
    // The address of db serves only as a value other than null. It is compared and never followed
    // as an index.
    TevSpatialIndex* second = first;
    tevbFrameAccess().memberIndexes(&db, first, second);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    // A drawing from a newer release is still told by its setup alone.
    EXPECT_FALSE(tevbIsDrawingFromNewerVersion(&db));
}

TEST(FrameAccess, EveryQuestionGoesToTheInstalledAnswers) {
    FrameAccessRestore restore;
    RecordingAccess access;
    tevbSetFrameAccess(&access);
    ZkDbDatabase db;
    tevbDrawingData(&db);
    tevbFindDrawingData(&db);
    // A part lookup arrives as a question with create false, and its null drawing is passed on
    // unchanged.
    tevbFindDrawingPart<TevbSettingsDrawingData>(nullptr);
    EXPECT_EQ(access.asked,
              (std::vector<RecordingAccess::Ask>{{&db, true}, {&db, false}, {nullptr, false}}));
    EXPECT_EQ(tevbServiceState(), &access.state);
    EXPECT_TRUE(tevbHasServices());
    tevbNoticeObjectEdit(ZkDbObjectId(&db, 7));
    EXPECT_EQ(access.notices, (std::vector<ZkDbObjectId>{ZkDbObjectId(&db, 7)}));
}

} // namespace base_frameaccess_test
