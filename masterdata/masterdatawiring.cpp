#include "masterdatawiring.h"

namespace kalmero {

void registerMasterData(Forms &, Eingang &)
{
}

} // namespace kalmero
