#pragma once

// The form resource format: a tree of components, one statement a line, '#' starts a comment.
//
//   preset KnobSet                        # named property lines, shared by several objects
//     Options = [wwSmoothing, wwBigLine]  # a set: member names, [] for the empty set
//     PopupMenu = SynthResModule.WheelMenu  # a component: Name, or Module.Name in another module
//     OnChange = CutoffWheelChange        # an event: a handler published by the root's class
//   end
//
//   object SynthForm: TSynthEditorForm    # the root; nested objects are its components
//     object SynthPanel: TWPControlForm
//       Bounds = (0, 0, 279, 220)         # a rectangle: left, top, width, height
//       Color = 5921369                   # integers: decimal or $hex; colours also by name
//       object StepsWheel: TVectorWheel
//         use KnobSet                     # the preset's lines, as if written here
//         Tag = 2
//         StartAngle = 4.263589859008789  # a float needs a '.' or an exponent
//         Style = VB_Plain                # an enumeration member
//         Caption = "R\u{E9}sum\u{E9}"     # UTF-8 text; escapes \" \\ \n \t \u{hex code point}
//         QuickFont.Height = 12.0         # a field of a record property
//       end
//     end
//   end
//
// Presets come before the root object and may use earlier presets. In an object the property
// lines come before its nested objects; a later line for the same property wins. Names are
// case-sensitive.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

struct FormValue {
    enum class Kind { Integer, Float, String, Identifier, Set, Tuple };

    Kind kind = Kind::Integer;
    std::int64_t integer = 0;
    double number = 0.0;
    // UTF-8 text of a string; the name of an identifier, dotted for a reference.
    std::string text;
    // The members of a set (identifiers) or the elements of a tuple (numbers).
    std::vector<FormValue> items;
    int line = 0;
};

struct FormProperty {
    std::string path; // "Color", or "QuickFont.Height" for a record's field
    FormValue value;
    int line = 0;
};

struct FormObject {
    std::string name;
    std::string className;
    int line = 0;
    std::vector<FormProperty> properties;
    std::vector<FormObject> children;
};

// Parses a whole resource; throws EFormResourceError with the resource name and line.
FormObject ParseFormResource(std::string_view text, std::string_view resourceName);

} // namespace varnel
