// The component registry: the component kinds that form descriptions may name, by
// class name. It knows every kind of this library; a program may add its own.
#pragma once

#include <functional>
#include <string>

#include "lib/vcl/Classes.h"

namespace vcl {

using ComponentFactory = std::function<TComponent*(TComponent* owner)>;

// Adds a kind, or replaces the one of that name.
void RegisterComponentClass(const std::wstring& className, ComponentFactory factory);
// The factory of a kind (the library's own kinds are always there); null when unknown.
const ComponentFactory* FindComponentClass(const std::wstring& className);

}  // namespace vcl
