#pragma once
// The roads to the window's features, which never include one another and
// which the window's own views do not include: what one asks of another
// (the project pane's reaction to an applied comparison, the turn of the
// filter bar and of the document menu, the project menu's documents report,
// the document menu's issues list, earlier versions and memo) is a hook of
// the services, filled here, for the window and for every window the tests
// put together alike.

namespace vantorel {

struct Services;

void connect_features(Services& services);

}  // namespace vantorel
