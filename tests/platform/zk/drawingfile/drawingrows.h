#pragma once

// Helpers of the drawing-file tests; those that reach into a saved file's rows with SQL are in
// support/savedrows.h.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/zk/filer/testfiledobject.h"
#include "support/savedrows.h"

#include <filesystem>
#include <string>
#include <utility>

#include <unistd.h>

// A folder of its own for each test, below the test temporary folder and named after the test
// and the process; the test class of filed objects is registered again at the end (a test may
// have unregistered it to read its objects as proxies).
class DrawingFolderTest : public ::testing::Test {
protected:
    explicit DrawingFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(::testing::TempDir()) /
               (prefix_ + info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        ZkTestFiledObject::registerClass();
        std::filesystem::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;

private:
    std::string prefix_;
};
