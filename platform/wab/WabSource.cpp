/*
 * Hands out the system's address book source, the unavailable one.
 */
#include "WabSource.h"

std::shared_ptr<IWabSource> NewSystemWabSource() { return std::make_shared<UnavailableWabSource>(); }
