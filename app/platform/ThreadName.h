#pragma once

#include <pthread.h>

namespace kivplus {

// Names the calling thread as `top -H` and debuggers show it (at most 15
// characters are kept).
inline void nameThisThread(const char* name)
{
    pthread_setname_np(pthread_self(), name);
}

} // namespace kivplus
