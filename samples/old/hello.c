#include <stdio.h>

/* ˆ¥ŽA‚ð•\Ž¦‚·‚é */
int main(void)
{
    printf("‚±‚ñ‚É‚¿‚Í\n");
    return 0;
}
