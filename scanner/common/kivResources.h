#ifndef KIVRESOURCES_H
#define KIVRESOURCES_H

// Registers the program's compiled-in resources (pictures, style sheets).
// They live in the static core library, whose resource objects the linker
// would otherwise drop; every window that uses them calls this first.
// Calling it again does nothing.
void initKivResources();

#endif // KIVRESOURCES_H
