; TRACE.COM PROGRAM [ARGUMENTS]: runs PROGRAM with the trap flag set from
; its first int 21h on, and counts every instruction it then runs in its
; own code segment by address, and its int 21h calls by AH; DOSBox charges
; a cycle for each instruction and for each turn of a rep string
; instruction, which the trap flag stops at as well. Writes C:\TRACE.BIN:
; 32,768 dwords (the instructions at offsets 2n and 2n + 1), 256 dwords
; (the calls of each AH), one dword (instructions elsewhere: DOS, the BIOS).
; Ends with 0, or 1 when anything fails. bench/dos-instructions reads it.
        cpu     386
        bits    16
        org     100h

start:  mov     sp, stack_top
        mov     ah, 4Ah
        mov     bx, 1000h               ; keep 64 KiB
        int     21h
        jc      fail
        mov     ah, 48h
        mov     bx, 2000h               ; 128 KiB of counters
        int     21h
        jc      fail
        mov     [counts], ax
        push    es
        mov     es, ax
        xor     di, di
        xor     eax, eax
        mov     cx, 4000h
        rep     stosd
        mov     ax, es
        add     ax, 1000h
        mov     es, ax
        xor     di, di
        xor     eax, eax
        mov     cx, 4000h
        rep     stosd
        pop     es
        call    read_command_tail
        mov     ax, 3521h
        int     21h
        mov     [old21], bx
        mov     [old21 + 2], es
        mov     ax, 3501h
        int     21h
        mov     [old01], bx
        mov     [old01 + 2], es
        push    cs
        pop     es
        mov     dx, hook
        mov     ax, 2521h
        int     21h
        mov     dx, trap
        mov     ax, 2501h
        int     21h
        mov     bx, parameters
        mov     dx, program
        mov     byte [armed], 1         ; the hook's from the child's first call
        mov     ax, 4B00h
        int     21h
        mov     bx, cs
        mov     ss, bx
        mov     sp, stack_top
        mov     ds, bx
        mov     es, bx
        pushf                           ; no trap here
        pop     ax
        and     ax, 0FEFFh
        push    ax
        popf
        mov     byte [armed], 0
        push    ds
        lds     dx, [old21]
        mov     ax, 2521h
        int     21h
        pop     ds
        push    ds
        lds     dx, [old01]
        mov     ax, 2501h
        int     21h
        pop     ds
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, result_name
        int     21h
        jc      fail
        mov     bx, ax
        mov     bp, 0                   ; the counts, in four writes of 32 KiB
.out:   push    ds
        mov     ax, bp
        shl     ax, 11
        add     ax, [counts]
        xor     dx, dx
        mov     ds, ax
        mov     ah, 40h
        mov     cx, 8000h
        int     21h
        pop     ds
        inc     bp
        cmp     bp, 4
        jb      .out
        mov     ah, 40h
        mov     cx, 256*4 + 4
        mov     dx, calls
        int     21h
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h
fail:   mov     ax, 4C01h
        int     21h

; On the child's int 21h: the trap flag on in the flags its IRET restores
; (off for 4Ch), the call counted. The child is the code segment that
; makes the first call after EXEC.
hook:   cmp     byte [cs:armed], 0
        je      .pass
        cmp     ah, 4Bh
        jne     .child
        cmp     word [cs:child], 0
        je      .pass
.child: push    bp
        mov     bp, sp
        push    bx
        mov     bx, [bp + 4]            ; caller's CS
        cmp     word [cs:child], 0
        jne     .known
        mov     [cs:child], bx
.known: cmp     bx, [cs:child]
        jne     .nott
        movzx   bx, ah
        shl     bx, 2
        inc     dword [cs:calls + bx]
        or      word [bp + 6], 0100h    ; TF on return
        cmp     ah, 4Ch
        jne     .nott
        and     word [bp + 6], 0FEFFh
.nott:  pop     bx
        pop     bp
.pass:  jmp     far [cs:old21]

; int 1, after every instruction of the child: a count for its CS:IP.
trap:   push    bp
        mov     bp, sp
        push    eax
        push    ebx
        push    ds
        mov     bx, [bp + 4]            ; CS
        cmp     bx, [cs:child]
        jne     .other
        mov     bx, [bp + 2]            ; IP
        mov     ax, bx
        shr     ax, 15
        shl     ax, 12
        add     ax, [cs:counts]
        mov     ds, ax
        and     bx, 7FFEh
        shl     bx, 1
        inc     dword [bx]
        jmp     .done
.other: inc     dword [cs:other]
.done:  pop     ds
        pop     ebx
        pop     eax
        pop     bp
        iret

old21   dd      0
old01   dd      0
counts  dw      0
child   dw      0
armed   db      0
        align   4
calls   times 256 dd 0
other   dd      0
result_name db  'C:\TRACE.BIN', 0
%include 'dos-child.inc'
        times 512 db 0
stack_top:
