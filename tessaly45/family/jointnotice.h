#pragma once

class ZkDbObject;

// The one way a changed member reaches the members joined to it, whatever their family.
//
// When a write open that changed an object closes, the drawing's modified-object notice
// (graph/graphevents.h) runs tevbNoticeJoinedMembers: the drawing's reference index lists the
// objects that refer to the changed one (zkdbFindReferringObjects, no walk of the drawing), and
// each whose member kind names it at one of its ends (TevbMemberKind::endConnections) is opened
// for write and hears notifyRelated(changed, kTevNoticeChanged, 0). A member that keeps joints
// answers there with tevbFollowJoinedMember, so that the close that ends the notice lays its
// ends on the changed member's connectors; having changed, it tells its own joined members in
// turn. A member already telling is not told again (two members joined to each other).
void tevbNoticeJoinedMembers(const ZkDbObject* obj);

// Adds and removes tevbNoticeJoinedMembers as a modified-object notice; the frame does it when
// the module starts and unloads.
void tevbInstallJoinedMemberNotice();
void tevbRemoveJoinedMemberNotice();

// What a member that keeps joints does in its notifyRelated: when the notice (kind) is the
// change of the object joined at one of its ends (its kind's endConnections), the member, open
// for write, is marked changed, so that its close follows the joint. Answers whether it was.
bool tevbFollowJoinedMember(ZkDbObject& member, const ZkDbObject* sender, int kind);
