#include "tessaly45/member/nearestconnector.h"

#include "tessaly45/member/member.h"

#include <vector>

Zkad::ErrorStatus tevbNearestLayoutConnector(const TevbImpBuildingServiceMember& member,
                                             const ZkGePoint3d& pick, ZkGePoint3d& point,
                                             int32_t& connectorIndex, ZkDbObjectId& systemId,
                                             ZkDbObjectId& profileId, ZkGeVector3d& direction,
                                             ZkGeVector3d& second) {
    std::vector<int32_t> indices;
    member.getConnectorIndices(indices);
    double best = 1e9;
    int32_t winner = 0;
    Zkad::ErrorStatus es = Zkad::eOk;
    for (int32_t index : indices) {
        ZkGePoint3d at;
        es = member.getConnectorPoint(index, at);
        if (es != Zkad::eOk) continue;
        const double d = at.distanceTo(pick);
        if (d < best) {
            best = d;
            winner = index;
            point = at;
        }
    }
    if (es != Zkad::eOk || winner == 0) return Zkad::eInvalidInput;
    connectorIndex = winner;
    systemId = member.getSystemId();
    if (systemId.isNull()) return Zkad::eInvalidInput;
    es = member.getConnectorProfile(winner, profileId, direction, second);
    return (es == Zkad::eOk || profileId.isNull()) ? Zkad::eOk : Zkad::eInvalidInput;
}
