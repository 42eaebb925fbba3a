/* The loader's question to the runtime library: its one export, called with
 * this key, answers with the routine that starts an application image. The
 * loader (C) and the runtime (C++) both include this header. */
#ifndef VELMORA_CONTRACT_HAND_OFF_H
#define VELMORA_CONTRACT_HAND_OFF_H

enum { kHandOffKey = 1000 };

#endif
