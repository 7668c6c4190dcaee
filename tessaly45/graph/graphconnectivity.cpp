#include "tessaly45/graph/graph.h"

#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/connectivity.h"

#include <algorithm>

namespace {

// The graph's answers to the member's and its connectors' questions. The connector-style
// questions are not the graph's: they go on to the calls installed before the graph.
class GraphConnectivity : public TevbMemberConnectivity {
public:
    void setNodeComponent(TevbRgNode* node, TevbConnectionComponentMember* component) override {
        if (node) node->setComponent(component);
    }

    void getNeighbours(ZkDbDatabase* db, const ZkDbObjectId& memberId,
                       const TevbConnectionComponentMember* component, bool byNodeList,
                       std::vector<Neighbour>& out) const override {
        if (!component) return;
        TevbRgNodeGroup* group = defaultGroup(db, memberId);
        if (!group) return;
        std::vector<TevbRgNode*> nodes;
        if (byNodeList) component->getNodes(nodes);
        TevbRgNode* node = nullptr;
        for (TevbRgNode* sub : group->subNodes()) {
            const bool match = byNodeList
                                   ? std::find(nodes.begin(), nodes.end(), sub) != nodes.end()
                                   : sub->getComponent() == component;
            if (!match) continue;
            node = sub;
            break;
        }
        if (!node) return;
        for (TevbRgNode* s : node->successors())
            out.push_back(Neighbour{s->getObjectId(), s->getComponent()});
    }

    void removeComponentNodes(ZkDbDatabase* db, const ZkDbObjectId& memberId,
                              const TevbConnectionComponentMember* component) override {
        TevbRgGraphManager* manager = managerOf(db);
        if (!manager || !component) return;
        for (int32_t c = 0; c < manager->getCollectionCount(); ++c) {
            TevbRgNodeGroup* group = manager->getCollection(c)->findGroup(memberId);
            if (!group) continue;
            for (int32_t i = 0; i < group->getSubNodeCount(); ++i) {
                if (group->getSubNode(i)->getComponent() != component) continue;
                group->removeSubNode(i);
                break;
            }
        }
    }

    bool hasGraphManager(ZkDbDatabase* db) const override { return managerOf(db) != nullptr; }

    bool hasMemberGraph(ZkDbDatabase* db) const override {
        TevbRgGraphManager* manager = managerOf(db);
        return manager &&
               manager->getMemberGraph(TevbRgGraphManager::defaultCollectionName()) != nullptr;
    }

    bool getGroupComponents(ZkDbDatabase* db, const ZkDbObjectId& memberId,
                            std::vector<const TevbConnectionComponentMember*>& out) const override {
        TevbRgNodeGroup* group = defaultGroup(db, memberId);
        if (!group) return false;
        for (TevbRgNode* sub : group->subNodes())
            out.push_back(sub->getComponent());
        return true;
    }

    bool styleMayConnect(const ZkDbObjectId& styleId, const std::string& ruleSetName,
                         const TevbConnectionComponentMember& mine,
                         const TevbConnectionComponentMember& other) const override {
        return styles().styleMayConnect(styleId, ruleSetName, mine, other);
    }

    Zkad::ErrorStatus getRuleSetNames(const ZkDbObjectId& styleId,
                                      std::vector<std::string>& names) const override {
        return styles().getRuleSetNames(styleId, names);
    }

    bool rulesAgree(const ZkRxClass* ruleClass, const std::string& ruleSetName,
                    const TevbConnectionComponentMember& mine,
                    const TevbConnectionComponentMember& other) const override {
        return styles().rulesAgree(ruleClass, ruleSetName, mine, other);
    }

    TevbMemberConnectivity& styles() const { return styles_ ? *styles_ : defaults(); }
    static TevbMemberConnectivity& defaults() {
        // An object, not a heap pointer: it goes with the module when the module is unloaded.
        static TevbMemberConnectivity calls;
        return calls;
    }

    TevbMemberConnectivity* styles_ = nullptr;
    TevbMemberConnectivity* previous_ = nullptr;
    bool installed_ = false;

private:
    // Only drawings whose data exists have a graph: asking must not make data for a drawing
    // that is being saved or read.
    // After the module's services went away (calls installed over the graph may still lead
    // here) there is no graph to ask.
    TevbRgGraphManager* managerOf(ZkDbDatabase* db) const {
        return installed_ ? tevbGraphManagerOf(db, false) : nullptr;
    }

    TevbRgNodeGroup* defaultGroup(ZkDbDatabase* db, const ZkDbObjectId& memberId) const {
        TevbRgGraphManager* manager = managerOf(db);
        return manager ? manager->findNode(memberId, TevbRgGraphManager::defaultCollectionName())
                       : nullptr;
    }
};

GraphConnectivity& graphConnectivity() {
    // An object, not a heap pointer: it goes with the module when the module is unloaded.
    static GraphConnectivity calls;
    return calls;
}

} // namespace

void tevbInstallGraphConnectivity() {
    GraphConnectivity& graph = graphConnectivity();
    if (graph.installed_) return;
    TevbMemberConnectivity* current = &tevbMemberConnectivity();
    graph.previous_ = current;
    graph.styles_ = current;
    graph.installed_ = true;
    tevbSetMemberConnectivity(&graph);
}

void tevbUninstallGraphConnectivity() {
    GraphConnectivity& graph = graphConnectivity();
    if (!graph.installed_) return;
    graph.installed_ = false;
    // Only when nothing was installed over the graph meanwhile.
    if (&tevbMemberConnectivity() == &graph) tevbSetMemberConnectivity(graph.previous_);
    graph.styles_ = nullptr;
    graph.previous_ = nullptr;
}

void tevbGraphSetStyleCalls(TevbMemberConnectivity* styles) {
    graphConnectivity().styles_ = styles;
}

TevbMemberConnectivity* tevbGraphConnectivity() {
    return &graphConnectivity();
}

TevbMemberConnectivity* tevbGraphStyleCalls() {
    return graphConnectivity().styles_;
}
