/*
 * Checks that a path splits into drive, folder, name and extension, with either slash as separator
 * and the separators kept in the folder.
 */
#include "tevbase/pathsplit.h"

#include <gtest/gtest.h>

namespace pathsplit_test {

TEST(PathSplit, GivesDriveFolderNameAndExtension) {
    struct Case {
        const char* path;
        const char* drive;
        const char* folder;
        const char* name;
        const char* extension;
    };
    // The last dot of the name starts the extension, so Project.tar.vdw gives .vdw; a dot in a
    // folder or at the start of the name does not.
    const Case cases[] = {
        {"C:\\jobs\\site\\Project.vdw", "C:", "\\jobs\\site\\", "Project", ".vdw"},
        {"/work/a.b/Project.vdw", "", "/work/a.b/", "Project", ".vdw"},
        {"sub/Project", "", "sub/", "Project", ""},
        {"Project.tar.vdw", "", "", "Project.tar", ".vdw"},
        {".hidden", "", "", ".hidden", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const TevPathParts parts = tevSplitPath(c.path);
        EXPECT_EQ(parts.drive, c.drive) << c.path;
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
        EXPECT_EQ(parts.extension, c.extension) << c.path;
        // Joining the parts must give back the path, so no character is lost.
        EXPECT_EQ(parts.drive + parts.folder + parts.name + parts.extension, c.path);
    }
}

} // namespace pathsplit_test
