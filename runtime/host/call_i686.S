# intptr_t velmora_call_counted(const void* function, int32_t argc,
#                               const intptr_t* args, int32_t* stackDelta)
#
# Pushes args[argc-1] .. args[0] (right to left), calls `function` and stores
# in *stackDelta how far the stack pointer ended up from where it was before
# the arguments were pushed: 0 for a stdcall function given its own argument
# count. The stack is restored either way. Declared in call_i686.h.
# C names carry a leading underscore on Windows, none in ELF (the 32-bit
# Linux test host assembles this file too).
        .text
#if defined(__ELF__)
        .globl  velmora_call_counted
        .type   velmora_call_counted, @function
velmora_call_counted:
#else
        .globl  _velmora_call_counted
_velmora_call_counted:
#endif
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %ebx
        pushl   %esi
        movl    %esp, %ebx              # stack pointer before the arguments
        movl    12(%ebp), %ecx          # argc
        movl    16(%ebp), %esi          # args
1:      testl   %ecx, %ecx
        jle     2f
        decl    %ecx
        pushl   (%esi,%ecx,4)
        jmp     1b
2:      call    *8(%ebp)
        movl    %esp, %ecx
        subl    %ebx, %ecx
        movl    %ebx, %esp
        movl    20(%ebp), %edx
        movl    %ecx, (%edx)
        popl    %esi
        popl    %ebx
        popl    %ebp
        ret
#if defined(__ELF__)
        .section .note.GNU-stack,"",@progbits
#endif
