#include "model/CashOffice.h"
#include "model/House.h"
#include "model/Json.h" // ToJson, FromJson, FromJsonAs, the hooks; link house::json

#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

int main()
{
    try {
        CHouse house(CDate(27, 12, 1978, 0, 0, 0));
        house.AddRoom(CCashOffice(10, 20, 1)); // kept as a plain room: 10, 20
        house.AddRoom(CRoom(11, 21));

        // Every class's text reads back as the object it is the text of.
        const std::optional<CHouse> fromText = CHouse::FromString(house.ToString());
        std::cout << "text read back: " << (fromText && *fromText == house) << '\n';

        // JSON: any object as its run-time class, and back, exactly.
        const std::string saved = ToJson(house, 2);
        std::cout << saved << '\n';
        const auto again = FromJsonAs<CHouse>(saved);
        const std::unique_ptr<CBasicClass> any = FromJson(ToJson(CCashOffice(12, 22, 3)));
        std::cout << "read back: " << (again == house) << ", " << any->ClassName() << '\n';

        // A refusal says where and what.
        try {
            std::cout << FromJsonAs<CRoom>(ToJson(CCashOffice(12, 22, 3))).ToString();
        } catch (const CJsonError& error) {
            std::cout << error.Pointer() << ", byte " << error.Offset().value_or(0) << " | "
                      << error.what() << '\n';
        }

        // A program's own JSON documents hold the objects.
        const nlohmann::json settings = {{"home", house}, {"office", CCashOffice(12, 22, 3)}};
        std::cout << settings.at("office").get<CCashOffice>().ToString();
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
