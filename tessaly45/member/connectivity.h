#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <string>
#include <vector>

class TevbConnectionComponentMember;
class TevbRgNode;
class ZkDbDatabase;
class ZkRxClass;

// The calls a member and its connectors make into the connectivity graph and the connector
// styles. The graph and the styles install their implementation when they are built; until
// then the answers are the honest ones of a drawing without them: no node is ever linked, no
// connection is found, no style opens, and no rule agrees.
class TevbMemberConnectivity {
public:
    virtual ~TevbMemberConnectivity();

    // A connector node of the graph that a component's successor stands for.
    struct Neighbour {
        ZkDbObjectId memberId;
        const TevbConnectionComponentMember* component = nullptr;
    };

    // Graph.
    // The node's component becomes component (null: the node forgets its component). A node
    // given a component enters that component's node list.
    virtual void setNodeComponent(TevbRgNode* node, TevbConnectionComponentMember* component);
    // The successors of the component's connector node within the member's group of the
    // drawing's default collection, in order. With `byNodeList` the node is the first sub-node
    // that is also in the component's node list; otherwise the first whose component it is.
    virtual void getNeighbours(ZkDbDatabase* db, const ZkDbObjectId& memberId,
                               const TevbConnectionComponentMember* component, bool byNodeList,
                               std::vector<Neighbour>& out) const;
    // In every graph collection of the drawing: the first sub-node of the member's group whose
    // component is the given one leaves its node map and the group.
    virtual void removeComponentNodes(ZkDbDatabase* db, const ZkDbObjectId& memberId,
                                      const TevbConnectionComponentMember* component);
    // Whether the drawing's per-drawing data has a graph manager.
    virtual bool hasGraphManager(ZkDbDatabase* db) const;
    // Whether the drawing has a graph manager whose default collection has a member graph.
    virtual bool hasMemberGraph(ZkDbDatabase* db) const;
    // The components of the sub-nodes of the member's group in the default collection, in
    // order (null for a sub-node without one); false when the member has no group.
    virtual bool getGroupComponents(ZkDbDatabase* db, const ZkDbObjectId& memberId,
                                    std::vector<const TevbConnectionComponentMember*>& out) const;

    // Connector styles.
    // The style's may-connect test of mine with other under the rule set; false when the style
    // does not open as a connector style.
    virtual bool styleMayConnect(const ZkDbObjectId& styleId, const std::string& ruleSetName,
                                 const TevbConnectionComponentMember& mine,
                                 const TevbConnectionComponentMember& other) const;
    // Appends the style's rule-set names; the open status when it does not open as a connector
    // style (46 while no connector style exists).
    virtual Zkad::ErrorStatus getRuleSetNames(const ZkDbObjectId& styleId,
                                              std::vector<std::string>& names) const;
    // Both components' styles hold a rule of the class in the set, and mine's rule, bound to
    // mine, evaluates true against other's, bound to other.
    virtual bool rulesAgree(const ZkRxClass* ruleClass, const std::string& ruleSetName,
                            const TevbConnectionComponentMember& mine,
                            const TevbConnectionComponentMember& other) const;
};

// The installed calls; the honest defaults while nothing is installed.
TevbMemberConnectivity& tevbMemberConnectivity();
// Installs the calls (not owned); null restores the defaults.
void tevbSetMemberConnectivity(TevbMemberConnectivity* calls);

// Whether id opens for read as an object of the class registered under className: 0; 16 for
// a null id; the open status; 46 for another class, or when no such class is registered. With
// openErased set an erased object is opened and judged as any other.
Zkad::ErrorStatus tevbOpenAsClassStatus(const ZkDbObjectId& id, const char* className,
                                        bool openErased = false);
