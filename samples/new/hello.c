#include <stdio.h>

/* ˆ¥ŽA‚ð“ñ‰ñ•\Ž¦‚·‚é */
int main(void)
{
    printf("‚±‚ñ‚É‚¿‚Í\n");
    printf("‚³‚æ‚¤‚È‚ç\n");
    return 0;
}
