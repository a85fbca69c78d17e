// Marks the functions libplatform.so exports; everything else stays hidden.
#pragma once
#define RV_PLATFORM_API __attribute__((visibility("default")))
