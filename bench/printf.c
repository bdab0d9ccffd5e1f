/* The demo's transcript as a C programmer would print it: dynamically linked,
 * every field formatted by printf, line 6 from the local clock. */
#include <stdio.h>
#include <time.h>

struct room {
    int number;
    int area;
};

struct date {
    unsigned day, month, year, hour, minute, second;
};

/* Pads every field but the year to two digits, so {27, 12, 1978, 0, 0, 0} gives 27.12.1978 -
   00:00:00. It ends without a newline because both callers continue the line. */
static void print_date(const struct date* d)
{
    printf("%02u.%02u.%u - %02u:%02u:%02u", d->day, d->month, d->year, d->hour, d->minute,
           d->second);
}

/* `rooms` may be null when `count` is 0, since the loop then never reads it. */
static void print_house(const struct date* founded, const struct room* rooms, size_t count)
{
    size_t i;
    printf("The house was founded on ");
    print_date(founded);
    printf(" and consists of %zu rooms: \n", count);
    for (i = 0; i < count; ++i) {
        printf("   Room no. %d covers an area of %d square feet.\n\n", rooms[i].number,
               rooms[i].area);
    }
}

static void print_house_dump(const struct date* founded, const struct room* rooms, size_t count)
{
    size_t i;
    printf("DEBUG info for 'CHouse'\n  m_dtDateOfFoundation=");
    print_date(founded);
    printf("\n   m_nCount=%zu\n  m_vecSet=\n", count);
    for (i = 0; i < count; ++i) {
        printf("        Room no. %d covers an area of %d square feet.\n\n", rooms[i].number,
               rooms[i].area);
    }
}

int main(void)
{
    const struct date founded = {27, 12, 1978, 0, 0, 0};
    const struct room rooms[2] = {{10, 20}, {11, 21}};
    struct date now = {0, 0, 0, 0, 0, 0};
    struct tm local;
    const time_t clock = time(NULL);

    if (clock != (time_t)-1 && localtime_r(&clock, &local) != NULL) {
        now.day = (unsigned)local.tm_mday;
        /* tm_mon counts from 0 and tm_year from 1900, so December 1978 arrives as 11 and 78. */
        now.month = (unsigned)(local.tm_mon + 1);
        now.year = (unsigned)(local.tm_year + 1900);
        now.hour = (unsigned)local.tm_hour;
        now.minute = (unsigned)local.tm_min;
        now.second = (unsigned)local.tm_sec;
    }

    print_house(&founded, rooms, 2);
    print_house(&now, NULL, 0);
    print_house(&founded, rooms, 2);
    print_house_dump(&founded, rooms, 2);
    printf("%d\n", 1);
    /* The printf results are ignored, so failures surface here: fflush reports one in writing out
       the remaining buffer, ferror one from an earlier write. */
    return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
}
