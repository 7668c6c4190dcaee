#pragma once

#include "zelcor45/solving/parameteraccess.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// Named parameters without a drawing: names map to ids, ids to a stored and a solver value.
class FakeParameterAccess : public ZelcorParameterAccess {
public:
    ZkDbObjectId add(const std::string& name, double stored = 0.0, double solver = 0.0) {
        ZkDbObjectId id(nullptr, nextHandle_++);
        ids_[name] = id;
        stored_[id] = stored;
        solver_[id] = solver;
        return id;
    }
    // The id of a name, null when it is not there.
    ZkDbObjectId idOf(const std::string& name) const {
        auto it = ids_.find(name);
        return it == ids_.end() ? ZkDbObjectId() : it->second;
    }
    void setDictionaryOpens(bool opens) { dictionaryOpens_ = opens; }
    void setSolverValue(const ZkDbObjectId& id, double value) { solver_[id] = value; }
    double solverValue(const ZkDbObjectId& id) const { return solver_.at(id); }

    Zkad::ErrorStatus lookUpName(ZkDbDatabase*, const std::string& name,
                                 ZkDbObjectId& id) const override {
        if (!dictionaryOpens_) return Zkad::eInvalidInput;
        auto it = ids_.find(name);
        if (it == ids_.end()) return Zkad::eKeyNotFound;
        id = it->second;
        return Zkad::eOk;
    }
    bool parameterValue(const ZkDbObjectId& id, bool useSolverValues,
                        double& value) const override {
        const auto& values = useSolverValues ? solver_ : stored_;
        auto it = values.find(id);
        if (it == values.end()) return false;
        value = it->second;
        return true;
    }

private:
    std::map<std::string, ZkDbObjectId> ids_;
    std::map<ZkDbObjectId, double> stored_;
    std::map<ZkDbObjectId, double> solver_;
    uint64_t nextHandle_ = 0x100;
    bool dictionaryOpens_ = true;
};

// Installs a fresh fake for the length of one test.
class WithFakeParameters : public testing::Test {
protected:
    void SetUp() override { zelcorSetParameterAccess(&params); }
    void TearDown() override { zelcorSetParameterAccess(nullptr); }
    FakeParameterAccess params;
};
