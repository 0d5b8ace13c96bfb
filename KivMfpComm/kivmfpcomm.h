#ifndef KIVMFPCOMM_H
#define KIVMFPCOMM_H

#include "kivmfpcomm_global.h"

// Small arithmetic sample exported for callers that want to check that the
// library loads; nothing in the program uses it.
class KIVMFPCOMM_EXPORT KivMfpComm
{
public:
    KivMfpComm();
    int Sum(int a, int b);
    int Sub(int a, int b);
    int Multi(int a, int b);
};

#endif // KIVMFPCOMM_H
