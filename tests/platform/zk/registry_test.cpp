/*
 * Exercises a registry tree of keys and values, first in memory and then through a file. Paths and
 * value names are matched whatever their case. One registry writes the file and a second reads it;
 * that second one is then given bad files and a missing one, and must keep its keys.
 */
#include "zk/win/registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace registry_test {

TEST(Registry, SubkeysEnumerateByIndexInNameOrderUntilTheEnd) {
    ZkRegistry reg;
    ZkRegKey* key = reg.create("HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\DisplayRepresentations");
    key->create("Zeta");
    // The two-part path makes Alpha on the way to Model. Enumeration lists direct children only,
    // so index 0 is Alpha and 1 is Zeta, though Zeta was made first.
    key->create("Alpha\\Model");
    EXPECT_EQ(reg.open("hkey_local_machine\\software\\TEST\\displayrepresentations"), key);
    std::string name;
    ASSERT_TRUE(key->enumSubKey(0, name));
    EXPECT_EQ(name, "Alpha");
    ASSERT_TRUE(key->enumSubKey(1, name));
    EXPECT_EQ(name, "Zeta");
    EXPECT_FALSE(key->enumSubKey(2, name));
    EXPECT_EQ(reg.open("HKEY_LOCAL_MACHINE\\Nothing"), nullptr);
}

TEST(Registry, SavesAndLoadsValuesAndRefusesAForeignFile) {
    std::string path = ::testing::TempDir() + "registry_test.json";
    {
        ZkRegistry reg;
        ZkRegKey* prefs = reg.create("HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Preferences");
        prefs->setValue("LOADCTRLS", uint32_t{9});
        prefs->setValue("DESCRIPTION", std::string("Tessaly45"));
        ASSERT_EQ(reg.save(path), Zkad::eOk);
    }
    ZkRegistry loaded;
    ASSERT_EQ(loaded.load(path), Zkad::eOk);
    ZkRegKey* prefs = loaded.open("HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Preferences");
    ASSERT_NE(prefs, nullptr);
    uint32_t dw = 0;
    std::string s;
    EXPECT_TRUE(prefs->getDword("loadctrls", dw));
    EXPECT_EQ(dw, 9u);
    EXPECT_FALSE(prefs->getString("LOADCTRLS", s)); // a DWORD is not a string
    EXPECT_TRUE(prefs->getString("DESCRIPTION", s));
    EXPECT_EQ(s, "Tessaly45");

    for (const char* bad : {"not json at all", "{\"keys\": [1, 2]}", "{\"values\": {\"x\": -4}}"}) {
        // The temporary stream closes at the end of this statement, so the text is written out
        // before load reads it.
        std::ofstream(path) << bad;
        EXPECT_EQ(loaded.load(path), Zkad::eInvalidInput) << bad;
        // The registry keeps what it had.
        EXPECT_NE(loaded.open("HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Preferences"), nullptr);
    }
    std::remove(path.c_str());
    EXPECT_EQ(loaded.load(path), Zkad::eOk); // a missing file leaves the registry as it is
}

} // namespace registry_test
