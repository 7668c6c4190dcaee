#include "tessaly45/frame/registration.h"
#include "tessaly45/family/familyrecordcheck.h"
#include "tessaly45/run/runs.h"
#include "tevbase/registries.h"
#include "zk/rx/dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace frame_runfamilies_test {

namespace {

// Each family row names the classes of the class list it stands for, under the run's classes;
// the style's classification is registered with the family's text.
TEST(RunFamilyRegistration, RowsNameTheClassListsClasses) {
    ASSERT_EQ(tevbRunFamilyCount(), 4u);
    for (size_t i = 0; i < tevbRunFamilyCount(); ++i) {
        const TevbRunFamily& f = tevbRunFamilies()[i];
        EXPECT_EQ(f.kind, TevbFamilyKind::Run);
        EXPECT_EQ(static_cast<size_t>(f.domain), i);
        familycheck::expectRowNamesListedClasses(
            f, {"TevbDbSegment", "TevbImpSegment", "TevbDbSegmentStyle", "TevbImpSegmentStyle"});
        EXPECT_EQ(f.dbClass()->proxyFlags(), 893);
        EXPECT_EQ(f.styleClass()->proxyFlags(), 129);
        bool classified = false;
        for (size_t k = 0; k < kTessalyClassificationCount; ++k) {
            const TevClassificationEntry& e = kTessalyClassifications[k];
            if (f.styleClass()->name() != e.styleClass) continue;
            classified = true;
            EXPECT_STREQ(e.classificationText, f.classification);
        }
        EXPECT_TRUE(classified);
        bool managed = false;
        for (TevClassificationManager* m : tevClassificationManagers())
            managed = managed || (m && m->styleClass() == f.styleClass());
        EXPECT_TRUE(managed);
    }
}

// The component description of a family stands for its runs.
TEST(RunFamilyRegistration, ComponentDescriptionNamesTheFamilysRuns) {
    TevbCompSpecPipe pipes;
    TevbDbPipe pipe;
    TevbDbDuct duct;
    EXPECT_EQ(pipes.getObjectClass(), TevbDbPipe::desc());
    EXPECT_TRUE(pipes.describes(&pipe));
    EXPECT_FALSE(pipes.describes(&duct));
    EXPECT_FALSE(pipes.describes(nullptr));
}

} // namespace

} // namespace frame_runfamilies_test
