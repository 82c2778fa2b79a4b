/*
 * Registers the wind component with `WindSpeed` as its only listed field.
 */
#include "kits/sniper/environment.h"

#include "engine/scene/register.h"

RL_COMPONENT(AS_Environment, RL_FIELDS(WindSpeed))
