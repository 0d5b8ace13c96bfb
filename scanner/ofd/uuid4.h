#ifndef UUID4_H
#define UUID4_H

// Version-4 UUIDs as 32 lowercase hexadecimal digits without dashes, drawn from
// one process-wide xorshift128+ state that /dev/urandom seeds.

// Seeds the state from 16 bytes of /dev/urandom: 0, or -1 when they cannot be
// read (the previous state, all zero before any seeding, is then kept).
int uuid4_init();

// Writes the next identifier and a terminating zero into dst (33 bytes).
void uuid4_generate(char *dst);

#endif // UUID4_H
