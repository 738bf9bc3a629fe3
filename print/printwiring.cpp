#include "printwiring.h"

namespace kalmero {

void registerPrint(Forms &, Eingang &)
{
}

} // namespace kalmero
