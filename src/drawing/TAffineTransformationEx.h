#pragma once

#include "platform/raster/TAffineTransformation.h"

// The transformation the vector pen draws through.
class TAffineTransformationEx : public TAffineTransformation {};
