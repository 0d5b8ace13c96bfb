/*
 * Implements the exported sample class's add, subtract and multiply on plain ints.
 */
#include "kivmfpcomm.h"

KivMfpComm::KivMfpComm() = default;

int KivMfpComm::Sum(int a, int b) { return a + b; }
int KivMfpComm::Sub(int a, int b) { return a - b; }
int KivMfpComm::Multi(int a, int b) { return a * b; }
