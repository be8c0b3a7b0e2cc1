// The two names a type record carries for a native type, made from the type
// as the native declarations write it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velora::swig {

// "Velora::SimpleCollection<zentrix::XmlNode >" is mangled
// "_p_Velora__SimpleCollectionTzentrix__XmlNode_t".
std::string MangledName(std::string_view native);

// What swig_type answers: the type followed by " *", a template instance
// written the declarations' one way whatever the spacing it came in, with
// no blank around "," or after "<" and one before each closing ">":
// "Velora::Services::RegistryValue< unsigned int, Velora::string>" is
// "Velora::Services::RegistryValue<unsigned int,Velora::string > *".
std::string DisplayName(std::string_view native);

// The "|"-separated alternatives of a display name, the type's own first and
// then its typedefs: "unsigned __int64 *|Velora::Services::HTTP::RequestID *".
std::vector<std::string_view> Alternatives(std::string_view display);

}  // namespace velora::swig
