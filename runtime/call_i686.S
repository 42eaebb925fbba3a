# intptr_t velmora_call_counted(FARPROC function, int32_t argc,
#                               const intptr_t* args, int32_t* stackDelta)
#
# Pushes args[argc-1] .. args[0] (right to left), calls `function` and stores
# in *stackDelta how far the stack pointer ended up from where it was before
# the arguments were pushed: 0 for a stdcall function given its own argument
# count. The stack is restored either way.
        .text
        .globl  _velmora_call_counted
_velmora_call_counted:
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
