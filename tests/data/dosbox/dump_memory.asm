; Writes the first MiB of real-mode memory, from address 0 on, to MEMORY.BIN
; in the current directory: 32 writes of 32 KiB, one every 0x800 paragraphs.
; Built with nasm -f bin as a .COM program; run from a DOS shell.
        org 100h

start:  mov ah, 3Ch             ; create the file, normal attributes
        xor cx, cx
        mov dx, file_name
        int 21h
        jc failed
        mov bx, ax              ; the file handle
        xor si, si              ; paragraph of the next 32 KiB
next:   push ds
        mov ds, si
        xor dx, dx
        mov cx, 8000h
        mov ah, 40h             ; write cx bytes from ds:dx
        int 21h
        pop ds
        jc failed
        cmp ax, 8000h
        jne failed
        add si, 800h
        jnz next                ; past paragraph 0xF800 the count wraps to 0
        mov ah, 3Eh             ; close
        int 21h
        jc failed
        mov ax, 4C00h
        int 21h

failed: mov dx, failure
        mov ah, 09h
        int 21h
        mov ax, 4C01h
        int 21h

file_name db 'MEMORY.BIN', 0
failure   db 'memory dump failed', 13, 10, '$'
