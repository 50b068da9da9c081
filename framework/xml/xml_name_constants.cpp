#include "xml_name_constants.h"

namespace _xml_util {

// No name needs building yet; the DOM helpers add theirs here.
bool InitializeXmlNameConstants() noexcept { return true; }

void TerminateXmlNameConstants() noexcept {}

}  // namespace _xml_util
