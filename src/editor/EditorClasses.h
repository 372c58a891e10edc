#pragma once

namespace varnel {

// Registers the editor's classes for form resources, after the framework's and the toolkit's.
// Safe to call more than once.
void RegisterEditorClasses();

} // namespace varnel
