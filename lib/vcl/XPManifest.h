// The manifest component.
#pragma once

#include "lib/vcl/Classes.h"

namespace vcl {

// Stands for the application manifest, which is a resource of the program file and needs
// no code. It exists because the form description names a component of this kind, and a
// description naming an unknown kind does not load.
class TXPManifest : public TComponent {
 public:
  using TComponent::TComponent;
};

}  // namespace vcl
