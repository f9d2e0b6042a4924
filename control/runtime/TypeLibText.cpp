/*
 * Prints a library description as plain text in one pass. A heading line for the library comes
 * first, then for each type a blank line, a heading and one indented line per member, in the order
 * of the arrays. TypeName supplies the spelling of property, result and parameter types.
 */
#include "control/runtime/TypeLibText.h"

#include <cstdio>

namespace duvu {

namespace {

std::string Guid(const DuvuGuid& g) {
    char text[DUVU_GUID_TEXT];
    DuvuGuidToString(&g, text);
    return text;
}

// The leading space is part of the result, so a missing help string leaves no gap in the line.
std::string Quoted(const char* text) {
    return text ? std::string(" \"") + text + "\"" : "";
}

}  // namespace

std::string TypeName(std::uint16_t vt, const char* typeName) {
    // A given type name wins over the variant type, except for VT_DISPATCH, which has to be
    // spelled as an interface pointer: "Font" becomes IFontDisp* and any other name IDispatch*.
    if (typeName && vt != VT_DISPATCH) return typeName;
    switch (vt) {
        case VT_BSTR:
            return "BSTR";
        case VT_BOOL:
            return "VARIANT_BOOL";
        case VT_R4:
            return "float";
        case VT_R8:
            return "double";
        case VT_I2:
            return "short";
        case VT_I4:
            return "long";
        case VT_UI4:
            return "unsigned long";
        case VT_DUVU_COLOR:
            return "OLE_COLOR";
        case VT_DISPATCH:
            return typeName && std::string(typeName) == "Font" ? "IFontDisp*" : "IDispatch*";
        case VT_DUVU_VOID:
            return "void";
        default:
            return "VARIANT";
    }
}

std::string TypeLibText(const DuvuLibDesc& lib) {
    char line[512];
    std::string text;
    std::snprintf(line, sizeof line, "library %s %s version %u.%u lcid 0x%x%s helpfile \"%s\"\n",
                  lib.name, Guid(lib.guid).c_str(), lib.majorVersion, lib.minorVersion, lib.lcid,
                  Quoted(lib.helpString).c_str(), lib.helpFile ? lib.helpFile : "");
    text += line;
    for (unsigned t = 0; t < lib.typeCount; ++t) {
        const DuvuTypeDesc& type = lib.types[t];
        // Any kind other than an enum or a dispatch interface is printed as a coclass.
        const char* kind = type.kind == DUVU_TKIND_ENUM       ? "enum"
                           : type.kind == DUVU_TKIND_DISPATCH ? "dispinterface"
                                                              : "coclass";
        std::snprintf(line, sizeof line, "\n%s %s %s%s%s\n", kind, type.name,
                      Guid(type.guid).c_str(), (type.flags & DUVU_TYPEFLAG_HIDDEN) ? " hidden" : "",
                      Quoted(type.helpString).c_str());
        text += line;
        for (unsigned m = 0; m < type.memberCount; ++m) {
            const DuvuMemberDesc& d = type.members[m];
            std::string entry;
            // A constant carries its value in the id field, so an id of 2 prints as "name = 2".
            if (d.kind == DUVU_MEMBER_CONSTANT) {
                entry = std::string(d.name) + " = " + std::to_string(d.id);
            } else if (d.kind == DUVU_MEMBER_INTERFACE) {
                entry = std::string((d.flags & DUVU_IMPLFLAG_SOURCE) ? "[default, source] "
                                                                     : "[default] ") +
                        "dispinterface " + d.name;
            } else {
                // A read-only VT_I4 property with id 5 and no type name prints as "property [id 5]
                // long name readonly".
                entry = std::string(d.kind == DUVU_MEMBER_PROPERTY ? "property" : "method") +
                        " [id " + std::to_string(d.id) + "] " + TypeName(d.vt, d.typeName) + " " +
                        d.name;
                if (d.kind == DUVU_MEMBER_METHOD) {
                    entry += "(";
                    // Parameters are named by variant type alone, since no type name is passed:
                    // VT_I4 is always "long" here.
                    for (unsigned p = 0; p < d.paramCount; ++p)
                        entry += (p ? ", " : "") + TypeName(d.params[p].vt, nullptr) + " " +
                                 d.params[p].name;
                    entry += ")";
                }
                if (d.readOnly) entry += " readonly";
            }
            text += "  " + entry + "\n";
        }
    }
    return text;
}

}  // namespace duvu
