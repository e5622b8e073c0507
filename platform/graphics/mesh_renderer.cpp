#include "platform/graphics/mesh_renderer.h"
