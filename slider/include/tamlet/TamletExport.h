/*
 * Makes tamlet's marked classes visible outside the library when TAMLET_BUILD is defined.
 */
#pragma once

#if defined(TAMLET_BUILD)
#define TAMLET_EXPORT __attribute__((visibility("default")))
#else
#define TAMLET_EXPORT
#endif
