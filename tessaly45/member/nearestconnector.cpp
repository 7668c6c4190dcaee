/*
 * Finds the member's connector nearest to a picked point and reports its position, index, system,
 * profile and directions. The full search works on the implementation class; the profile-only
 * variant goes through the database object and drops the other results.
 */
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
    Zkad::ErrorStatus es = Zkad::eOk;
    const int32_t winner = tevbNearestConnectorIndex(
        indices, pick,
        [&member](int32_t index, ZkGePoint3d& at) { return member.getConnectorPoint(index, at); },
        point, es);
    // Index 0 stands for no connector found.
    if (es != Zkad::eOk || winner == 0) return Zkad::eInvalidInput;
    // Point and index are already set when a null system id makes the call fail, so callers must
    // go by the status.
    connectorIndex = winner;
    systemId = member.getSystemId();
    if (systemId.isNull()) return Zkad::eInvalidInput;
    es = member.getConnectorProfile(winner, profileId, direction, second);
    // A failed profile lookup still counts as success while profileId is null.
    return (es == Zkad::eOk || profileId.isNull()) ? Zkad::eOk : Zkad::eInvalidInput;
}

Zkad::ErrorStatus tevbNearestConnectorProfile(const TevbDbBuildingServiceMember& member,
                                              const ZkGePoint3d& pick, ZkDbObjectId& profileId) {
    ZkGePoint3d point;
    int32_t index = 0;
    ZkDbObjectId systemId;
    ZkGeVector3d direction;
    return member.getNearestConnector(pick, point, index, systemId, profileId, direction);
}
