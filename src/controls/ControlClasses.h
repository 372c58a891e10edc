#pragma once

#include "framework/PublishedProperties.h"
#include "graphics/QuickFont.h"

namespace varnel {

// Registers the toolkit's control classes for form resources, after the framework's own.
// Safe to call more than once.
void RegisterControlClasses();

// The fields of a QuickFont property, as resources write them ("QuickFont.Height = 12.0").
void DescribeQuickFont(PropertyBuilder<TQuickFont>& font);

} // namespace varnel
