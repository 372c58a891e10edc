#pragma once

#include "framework/Component.h"
#include "framework/FormResourceError.h"

#include <string_view>

namespace varnel {

// Loads a form resource (the format is described in FormResourceParser.h) into `root`, an
// existing object of the resource's root class or a class derived from it. The root takes the
// resource's name when it has none.
//
// The root and every component get the loading flag first. Components are created in resource
// order, owned by the root, nested with SetParentComponent, then their property lines are
// written through the published writers and their events bound to the root's published
// handlers. A reference to `Module.Component` binds at once when such a module is registered,
// otherwise when it registers later. At the end every created component runs Loaded(), in
// creation order, and the root last.
//
// On any error throws EFormResourceError naming the resource, the line and the name; the
// components created so far are freed and the load's waiting references dropped.
// The classes a resource names must have been registered (RegisterFrameworkClasses() and the
// layers' own registration functions).
void LoadFormResource(TComponent& root, std::string_view resourceText,
                      std::string_view resourceName);

} // namespace varnel
