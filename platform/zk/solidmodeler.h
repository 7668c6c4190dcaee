#pragma once

// The host's solid-modeller start and end calls. The modeller counts its users: it runs while
// at least one application has started it.
void zkdbModelerStart();
void zkdbModelerEnd();
int zkdbModelerUsers();
