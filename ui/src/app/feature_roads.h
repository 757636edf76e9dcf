#pragma once
// The roads between the window's features, which never include one
// another: what one feature asks of another (the project pane's reaction
// to an applied comparison, the filter bar's turn, the project menu's
// documents report) is a hook of the services, filled here, for the window
// and for every window the tests put together alike.

namespace vantorel {

struct Services;

void connect_features(Services& services);

}  // namespace vantorel
