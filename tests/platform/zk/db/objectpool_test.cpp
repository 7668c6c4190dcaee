#include "zk/db/objectpool.h"

#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace db_objectpool_test {

TEST(ObjectPool, BlocksAreAlignedApartAndReusedBySize) {
    struct Case {
        size_t size;
    };
    const Case cases[] = {{1}, {16}, {17}, {200}, {1300}, {kZkDbPooledObjectLimit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const ZkDbPoolStatistics before = zkdbPoolStatistics();
        std::vector<void*> blocks;
        for (int i = 0; i < 300; ++i) {
            void* p = zkdbPoolAllocate(c.size);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
            // Written whole: no two blocks overlap (each keeps its own pattern below).
            std::memset(p, i & 0xFF, c.size);
            blocks.push_back(p);
        }
        for (size_t i = 0; i < blocks.size(); ++i)
            EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[c.size - 1], i & 0xFF);
        EXPECT_EQ(zkdbPoolStatistics().blocksInUse, before.blocksInUse + blocks.size());
        const std::set<void*> freed(blocks.begin(), blocks.end());
        for (void* p : blocks)
            zkdbPoolFree(p, c.size);
        EXPECT_EQ(zkdbPoolStatistics().blocksInUse, before.blocksInUse);
        // The next blocks of that size are the ones given back, and no region is added.
        const size_t regions = zkdbPoolStatistics().regionBytes;
        for (int i = 0; i < 300; ++i) {
            void* p = zkdbPoolAllocate(c.size);
            EXPECT_TRUE(freed.count(p));
            blocks[static_cast<size_t>(i)] = p;
        }
        EXPECT_EQ(zkdbPoolStatistics().regionBytes, regions);
        for (void* p : blocks)
            zkdbPoolFree(p, c.size);
    }
}

TEST(ObjectPool, LargeObjectsAndNullPassThrough) {
    const ZkDbPoolStatistics before = zkdbPoolStatistics();
    void* p = zkdbPoolAllocate(kZkDbPooledObjectLimit + 1);
    std::memset(p, 7, kZkDbPooledObjectLimit + 1);
    EXPECT_EQ(zkdbPoolStatistics().blocksInUse, before.blocksInUse);
    zkdbPoolFree(p, kZkDbPooledObjectLimit + 1);
    zkdbPoolFree(nullptr, 64);
    EXPECT_EQ(zkdbPoolStatistics().blocksInUse, before.blocksInUse);
}

TEST(ObjectPool, ManyBlocksSpanRegions) {
    // More than the first region holds: the pool takes further regions and hands out blocks
    // from each without overlap.
    std::vector<void*> blocks;
    const size_t size = 1024;
    for (int i = 0; i < 5000; ++i) {
        void* p = zkdbPoolAllocate(size);
        *static_cast<int*>(p) = i;
        blocks.push_back(p);
    }
    std::set<void*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(*static_cast<int*>(blocks[i]), static_cast<int>(i));
    EXPECT_GE(zkdbPoolStatistics().regionBytes, size * blocks.size());
    for (void* p : blocks)
        zkdbPoolFree(p, size);
}

TEST(ObjectPool, ThreadsMakingAndFreeingAtOnceNeverShareABlock) {
    // Until a second thread starts the pool takes no lock; from then on each call takes it.
    // Every thread writes its own mark over each block it holds and finds it intact before
    // giving the block back: a block handed to two threads at once would show the other's.
    const ZkDbPoolStatistics before = zkdbPoolStatistics();
    constexpr int kThreads = 4;
    constexpr size_t kSize = 96;
    std::vector<int> damaged(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &damaged] {
            std::vector<unsigned char*> held;
            for (int round = 0; round < 200; ++round) {
                for (int i = 0; i < 50; ++i) {
                    auto* p = static_cast<unsigned char*>(zkdbPoolAllocate(kSize));
                    std::memset(p, t + 1, kSize);
                    held.push_back(p);
                }
                for (unsigned char* p : held) {
                    for (size_t b = 0; b < kSize; ++b)
                        damaged[static_cast<size_t>(t)] += p[b] != t + 1;
                    zkdbPoolFree(p, kSize);
                }
                held.clear();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(damaged[static_cast<size_t>(t)], 0) << "thread " << t;
    EXPECT_EQ(zkdbPoolStatistics().blocksInUse, before.blocksInUse);
}

TEST(ObjectPool, DatabaseObjectsComeFromItOutsideTheSanitizerBuilds) {
    const ZkDbPoolStatistics before = zkdbPoolStatistics();
    {
        ZkDbDatabase db;
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
        for (int i = 0; i < 10; ++i) {
            auto* line = new ZkDbLine(ZkGePoint3d(i, 0, 0), ZkGePoint3d(i + 1, 0, 0));
            ZkDbObjectId id;
            ASSERT_EQ(space->appendZkDbEntity(id, line), Zkad::eOk);
            line->close();
        }
        if (zkdbPooledObjects())
            EXPECT_GE(zkdbPoolStatistics().blocksInUse, before.blocksInUse + 10);
        else
            EXPECT_EQ(zkdbPoolStatistics().blocksInUse, before.blocksInUse);
    }
    // The drawing gave every object back.
    EXPECT_EQ(zkdbPoolStatistics().blocksInUse, before.blocksInUse);
}

TEST(ObjectOpens, OpensNestedDeeperThanTheObjectKeepsInlineCloseInTurn) {
    ZkDbDatabase db;
    ZkDbObjectId id;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
        auto* line = new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 0, 0));
        ASSERT_EQ(space->appendZkDbEntity(id, line), Zkad::eOk);
        line->close();
    }
    // Twelve read opens with a notify open at the seventh and the twelfth: each close ends the
    // latest open, so the notify opens end as notify opens.
    std::vector<ZkDbObject*> opened;
    for (int i = 1; i <= 12; ++i) {
        ZkDbObject* obj = nullptr;
        const ZkDb::OpenMode mode = i == 7 || i == 12 ? ZkDb::kForNotify : ZkDb::kForRead;
        ASSERT_EQ(zkdbOpenObject(obj, id, mode), Zkad::eOk);
        opened.push_back(obj);
    }
    for (int i = 12; i >= 1; --i) {
        ZkDbObject* obj = opened[static_cast<size_t>(i - 1)];
        EXPECT_EQ(obj->isNotifyEnabled(), i >= 7) << i;
        EXPECT_EQ(obj->close(), Zkad::eOk);
    }
    EXPECT_FALSE(opened.front()->isReadEnabled());
    // A write open taken down to a read open and closed leaves the object closed.
    ZkDbObject* obj = nullptr;
    ASSERT_EQ(zkdbOpenObject(obj, id, ZkDb::kForWrite), Zkad::eOk);
    EXPECT_EQ(obj->downgradeOpen(), Zkad::eOk);
    EXPECT_TRUE(obj->isReadEnabled());
    EXPECT_FALSE(obj->isWriteEnabled());
    EXPECT_EQ(obj->close(), Zkad::eOk);
    EXPECT_FALSE(obj->isReadEnabled());
}

} // namespace db_objectpool_test
