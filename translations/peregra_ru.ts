<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>RouteCardViewCell</name>
    <message>
        <source>From</source>
        <translation>Откуда</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Куда</translation>
    </message>
</context>
<context>
    <name>peregra::AccountCalls</name>
    <message>
        <source>Internet connection problems</source>
        <translation>Проблемы с подключением к интернету</translation>
    </message>
    <message>
        <source>General error message</source>
        <translation>Общая ошибка</translation>
    </message>
    <message>
        <source>Some problem happened</source>
        <translation>Что-то пошло не так</translation>
    </message>
    <message>
        <source>Authorization problems.
Please, try again later.</source>
        <translation>Проблемы с авторизацией.
Попробуйте ещё раз позже.</translation>
    </message>
    <message>
        <source>Cannot sign up. 
Please, try again later</source>
        <translation>Не удалось зарегистрироваться.
Попробуйте ещё раз позже</translation>
    </message>
</context>
<context>
    <name>peregra::CollapsingViewController</name>
    <message>
        <source>Hello</source>
        <translation>Привет</translation>
    </message>
    <message>
        <source>Cell %1</source>
        <translation>Ячейка %1</translation>
    </message>
</context>
<context>
    <name>peregra::CoreDataManager</name>
    <message>
        <source>The most popular places</source>
        <translation>Самые популярные места</translation>
    </message>
    <message>
        <source>Sights to look at</source>
        <translation>Что посмотреть</translation>
    </message>
    <message>
        <source>Art places</source>
        <translation>Места искусства</translation>
    </message>
    <message>
        <source>Places to eat</source>
        <translation>Где поесть</translation>
    </message>
</context>
<context>
    <name>peregra::EditProfileViewController</name>
    <message>
        <source>First Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Last Name</source>
        <translation>Фамилия</translation>
    </message>
    <message>
        <source>Date of Birth</source>
        <translation>Дата рождения</translation>
    </message>
    <message>
        <source>Edit Profile</source>
        <translation>Изменить профиль</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Not Set</source>
        <translation>Не указан</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Мужской</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Женский</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Другой</translation>
    </message>
</context>
<context>
    <name>peregra::GpxFile</name>
    <message>
        <source>the file is larger than 10 MB</source>
        <translation>файл больше 10 МБ</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>файл не удаётся прочитать</translation>
    </message>
    <message>
        <source>the file is not XML</source>
        <translation>это не XML-файл</translation>
    </message>
    <message>
        <source>the file is not GPX</source>
        <translation>это не GPX-файл</translation>
    </message>
    <message>
        <source>the file is not well-formed XML</source>
        <translation>в файле неверная разметка XML</translation>
    </message>
    <message>
        <source>a point of the file has no position or one out of range</source>
        <translation>у точки в файле нет координат или они вне допустимых пределов</translation>
    </message>
    <message>
        <source>the file holds no points</source>
        <translation>в файле нет точек</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>не удаётся записать %1: %2</translation>
    </message>
</context>
<context>
    <name>peregra::GpxTransfer</name>
    <message>
        <source>GPX files (*.gpx);;All files (*)</source>
        <translation>Файлы GPX (*.gpx);;Все файлы (*)</translation>
    </message>
    <message>
        <source>GPX Error</source>
        <translation>Ошибка GPX</translation>
    </message>
    <message>
        <source>Export GPX</source>
        <translation>Экспорт в GPX</translation>
    </message>
    <message>
        <source>Cannot export the route: %1.</source>
        <translation>Не удалось экспортировать маршрут: %1.</translation>
    </message>
    <message>
        <source>Import GPX</source>
        <translation>Импорт из GPX</translation>
    </message>
    <message>
        <source>Cannot import the file: %1.</source>
        <translation>Не удалось импортировать файл: %1.</translation>
    </message>
    <message>
        <source>Point %1</source>
        <translation>Точка %1</translation>
    </message>
</context>
<context>
    <name>peregra::LoadFailure</name>
    <message>
        <source>Cannot reach the route server</source>
        <translation>Нет связи с сервером маршрутов</translation>
    </message>
</context>
<context>
    <name>peregra::LoadFailureView</name>
    <message>
        <source>Try again</source>
        <translation>Повторить</translation>
    </message>
</context>
<context>
    <name>peregra::LoginViewController</name>
    <message>
        <source>User name</source>
        <translation>Имя пользователя</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Log In</source>
        <translation>Войти</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <translation>Зарегистрироваться</translation>
    </message>
    <message>
        <source>Login error</source>
        <translation>Ошибка входа</translation>
    </message>
</context>
<context>
    <name>peregra::MainInterface</name>
    <message>
        <source>Usage: peregra [--settings FILE] [--data-dir DIR] [--location-replay FILE]
               [--simulated-keyboard] [Qt options]

  --settings FILE  read the settings from FILE; without it from $PEREGRA_SETTINGS,
                   else from %1
  --data-dir DIR   keep the local store in DIR; without it in $PEREGRA_DATA_DIR,
                   else in the user&apos;s data directory
  --location-replay FILE
                   replay the NMEA log FILE as the user&apos;s position; without it
                   $PEREGRA_LOCATION_REPLAY, else the settings&apos; locationReplayFile,
                   else the system&apos;s location service
  --simulated-keyboard
                   draw a keyboard in the window while a field is edited, in
                   place of the platform&apos;s own on-screen keyboard
  --help           show this text
  --version        show the version

Qt&apos;s own options (-platform NAME, -style NAME, -reverse, ...) go to Qt.
</source>
        <translation>Использование: peregra [--settings FILE] [--data-dir DIR] [--location-replay FILE]
               [--simulated-keyboard] [параметры Qt]

  --settings FILE  читать настройки из FILE; без него — из $PEREGRA_SETTINGS,
                   иначе из %1
  --data-dir DIR   хранить локальные данные в DIR; без него — в $PEREGRA_DATA_DIR,
                   иначе в каталоге данных пользователя
  --location-replay FILE
                   воспроизводить журнал NMEA из FILE как положение пользователя;
                   без него — $PEREGRA_LOCATION_REPLAY, иначе locationReplayFile
                   из настроек, иначе системная служба геолокации
  --simulated-keyboard
                   рисовать клавиатуру в окне, пока поле редактируется, вместо
                   экранной клавиатуры самой платформы
  --help           показать эту справку
  --version        показать версию

Собственные параметры Qt (-platform NAME, -style NAME, -reverse, ...) передаются Qt.
</translation>
    </message>
</context>
<context>
    <name>peregra::MainScreens</name>
    <message>
        <source>Profile</source>
        <translation>Профиль</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Карта</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>Маршрут</translation>
    </message>
    <message>
        <source>© OpenStreetMap contributors</source>
        <translation>© участники OpenStreetMap</translation>
    </message>
</context>
<context>
    <name>peregra::MyMapViewController</name>
    <message>
        <source>Route Error</source>
        <translation>Ошибка маршрута</translation>
    </message>
    <message>
        <source>Navigate</source>
        <translation>В путь</translation>
    </message>
    <message>
        <source>Start walking guidance along this route in the navigation app</source>
        <translation>Начать пешую навигацию по этому маршруту в приложении-навигаторе</translation>
    </message>
    <message>
        <source>Export GPX…</source>
        <translation>Экспорт GPX…</translation>
    </message>
    <message>
        <source>Finding the walking path…</source>
        <translation>Прокладываем пешеходный путь…</translation>
    </message>
    <message>
        <source>Ordering the stops…</source>
        <translation>Упорядочиваем остановки…</translation>
    </message>
    <message>
        <source>Favorite routes</source>
        <translation>Избранные маршруты</translation>
    </message>
    <message>
        <source>Do you want to add this route to your favorites?</source>
        <translation>Добавить этот маршрут в избранное?</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>Please rate the route</source>
        <translation>Оцените маршрут</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>peregra::PeregraTabBarViewController</name>
    <message>
        <source>Route error</source>
        <translation>Ошибка маршрута</translation>
    </message>
    <message>
        <source>Route must contain more than 1 place</source>
        <translation>В маршруте должно быть больше одного места</translation>
    </message>
    <message>
        <source>Route cannot start or end on tag</source>
        <translation>Маршрут не может начинаться или заканчиваться категорией</translation>
    </message>
</context>
<context>
    <name>peregra::PlaceDescriptionViewController</name>
    <message>
        <source>No information</source>
        <translation>Нет сведений</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Адрес</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Описание</translation>
    </message>
    <message>
        <source>Limitations</source>
        <translation>Ограничения</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Категории</translation>
    </message>
</context>
<context>
    <name>peregra::ProfileView</name>
    <message>
        <source>Places</source>
        <translation>Места</translation>
    </message>
    <message>
        <source>Routes</source>
        <translation>Маршруты</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Изменить</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>Выйти</translation>
    </message>
</context>
<context>
    <name>peregra::ProfileViewController</name>
    <message>
        <source>Favorite routes error</source>
        <translation>Ошибка избранных маршрутов</translation>
    </message>
    <message>
        <source>Cannot add the route to favorites</source>
        <translation>Не удалось добавить маршрут в избранное</translation>
    </message>
    <message>
        <source>Favorite places error</source>
        <translation>Ошибка избранных мест</translation>
    </message>
    <message>
        <source>Cannot update favorite places</source>
        <translation>Не удалось обновить избранные места</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Профиль</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>You have no favorite places yet</source>
        <translation>У вас пока нет избранных мест</translation>
    </message>
    <message>
        <source>You have no favorite routes yet</source>
        <translation>У вас пока нет избранных маршрутов</translation>
    </message>
</context>
<context>
    <name>peregra::PropertiesTableViewController</name>
    <message>
        <source>Default</source>
        <translation>Авто</translation>
    </message>
    <message>
        <source>No places in the route</source>
        <translation>В маршруте нет мест</translation>
    </message>
    <message>
        <source>Route properties</source>
        <translation>Параметры маршрута</translation>
    </message>
    <message>
        <source>Rating property</source>
        <translation>Приоритет рейтинга</translation>
    </message>
    <message>
        <source>Angle property</source>
        <translation>Приоритет угла</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>peregra::RouteDescriptionViewController</name>
    <message>
        <source>Export GPX…</source>
        <translation>Экспорт GPX…</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Начать</translation>
    </message>
</context>
<context>
    <name>peregra::RouteFigures</name>
    <message>
        <source>%1 m</source>
        <translation>%1 м</translation>
    </message>
    <message>
        <source>%1 km</source>
        <translation>%1 км</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 мин</translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation>%1 ч</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 ч %2 мин</translation>
    </message>
</context>
<context>
    <name>peregra::RouteProgressView</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>peregra::RouteSummaryBar</name>
    <message>
        <source>%1 · arrive %2</source>
        <translation>%1 · прибытие в %2</translation>
    </message>
</context>
<context>
    <name>peregra::RouteToolbar</name>
    <message>
        <source>Reverse</source>
        <translation>Развернуть</translation>
    </message>
    <message>
        <source>Import GPX…</source>
        <translation>Импорт GPX…</translation>
    </message>
</context>
<context>
    <name>peregra::SearchViewController</name>
    <message>
        <source>Places</source>
        <translation>Места</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Категории</translation>
    </message>
    <message>
        <source>Search places</source>
        <translation>Поиск мест</translation>
    </message>
</context>
<context>
    <name>peregra::SignUpViewController</name>
    <message>
        <source>Sign Up</source>
        <translation>Регистрация</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Имя пользователя</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Confirm password</source>
        <translation>Повторите пароль</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>Эл. почта</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Зарегистрироваться</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>SignUp error</source>
        <translation>Ошибка регистрации</translation>
    </message>
    <message>
        <source>This field is required</source>
        <translation>Обязательное поле</translation>
    </message>
    <message>
        <source>Password doesn&apos;t match</source>
        <translation>Пароли не совпадают</translation>
    </message>
    <message>
        <source>At least 8 characters</source>
        <translation>Не меньше 8 символов</translation>
    </message>
    <message>
        <source>Must differ from the user name</source>
        <translation>Совпадает с именем пользователя</translation>
    </message>
    <message>
        <source>Enter a valid e-mail address</source>
        <translation>Введите правильный адрес эл. почты</translation>
    </message>
</context>
<context>
    <name>peregra::StopNumberBadge</name>
    <message>
        <source>Stop %1</source>
        <translation>Остановка %1</translation>
    </message>
</context>
<context>
    <name>peregra::addActionConfiguration</name>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
</context>
<context>
    <name>peregra::handOffNavigation</name>
    <message>
        <source>Cannot open the navigation link</source>
        <translation>Не удаётся открыть ссылку для навигатора</translation>
    </message>
    <message>
        <source>No app could open it:
%1</source>
        <translation>Ни одно приложение не смогло её открыть:
%1</translation>
    </message>
    <message>
        <source>Copy link</source>
        <translation>Скопировать ссылку</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>peregra::navigationParts</name>
    <message>
        <source>Stops %1–%2</source>
        <translation>Остановки %1–%2</translation>
    </message>
    <message>
        <source>Navigate</source>
        <translation>Навигатор</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message numerus="yes">
        <source>A navigation link takes %n stops at most. Open the route part by part, each from where the last one ends.</source>
        <translation>
            <numerusform>В ссылку для навигатора помещается не больше %n остановки. Откройте маршрут по частям: каждая начинается там, где закончилась предыдущая.</numerusform>
            <numerusform>В ссылку для навигатора помещается не больше %n остановок. Откройте маршрут по частям: каждая начинается там, где закончилась предыдущая.</numerusform>
            <numerusform>В ссылку для навигатора помещается не больше %n остановок. Откройте маршрут по частям: каждая начинается там, где закончилась предыдущая.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>peregra::platform::net</name>
    <message>
        <source>the request timed out</source>
        <translation>время ожидания запроса истекло</translation>
    </message>
    <message>
        <source>the connection was refused</source>
        <translation>в соединении отказано</translation>
    </message>
    <message>
        <source>the server closed the connection</source>
        <translation>сервер закрыл соединение</translation>
    </message>
    <message>
        <source>the server redirected the request elsewhere</source>
        <translation>сервер перенаправил запрос в другое место</translation>
    </message>
    <message>
        <source>the host was not found</source>
        <translation>адрес сервера не найден</translation>
    </message>
</context>
<context>
    <name>peregra::platform::placepicker::PlacePickerViewController</name>
    <message>
        <source>Pick a place</source>
        <translation>Выберите место</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Address (optional)</source>
        <translation>Адрес (необязательно)</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>Широта</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>Долгота</translation>
    </message>
    <message>
        <source>Pick</source>
        <translation>Выбрать</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Give the place a name.</source>
        <translation>Дайте месту название.</translation>
    </message>
    <message>
        <source>The latitude must be a number from -90 to 90.</source>
        <translation>Широта должна быть числом от -90 до 90.</translation>
    </message>
    <message>
        <source>The longitude must be a number from -180 to 180.</source>
        <translation>Долгота должна быть числом от -180 до 180.</translation>
    </message>
</context>
<context>
    <name>peregra::platform::ui::BarButtonItem</name>
    <message>
        <source>Edit</source>
        <translation>Изменить</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>peregra::platform::ui::NavigationController</name>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
</context>
<context>
    <name>peregra::platform::ui::PickerView</name>
    <message>
        <source>Picker</source>
        <translation>Выбор</translation>
    </message>
</context>
<context>
    <name>peregra::platform::ui::SearchBar</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>peregra::platform::ui::TableViewCell</name>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
</context>
<context>
    <name>peregra::platform::ui::ViewController</name>
    <message>
        <source>Done</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Изменить</translation>
    </message>
</context>
<context>
    <name>peregra::platform::ui::Window</name>
    <message>
        <source>space</source>
        <translation>пробел</translation>
    </message>
</context>
<context>
    <name>peregra::routeBuildFailure</name>
    <message>
        <source>Cannot build the route</source>
        <translation>Не удалось построить маршрут</translation>
    </message>
    <message>
        <source>The route server could not be reached</source>
        <translation>Не удалось связаться с сервером маршрутов</translation>
    </message>
    <message>
        <source>The route server refused the route</source>
        <translation>Сервер маршрутов отклонил маршрут</translation>
    </message>
    <message>
        <source>The route server&apos;s answer could not be read</source>
        <translation>Не удалось прочитать ответ сервера маршрутов</translation>
    </message>
    <message>
        <source>it is not JSON</source>
        <translation>это не JSON</translation>
    </message>
    <message>
        <source>The route server chose no place for a tag stop.</source>
        <translation>Сервер маршрутов не подобрал место для остановки-категории.</translation>
    </message>
    <message>
        <source>A stop of the route has no position.</source>
        <translation>У одной из остановок маршрута нет координат.</translation>
    </message>
    <message>
        <source>The directions service could not be reached</source>
        <translation>Не удалось связаться с сервисом построения пути</translation>
    </message>
    <message>
        <source>The directions service refused the request</source>
        <translation>Сервис построения пути отклонил запрос</translation>
    </message>
    <message>
        <source>The directions service&apos;s answer could not be read</source>
        <translation>Не удалось прочитать ответ сервиса построения пути</translation>
    </message>
    <message>
        <source>No walking path was found between the stops.</source>
        <translation>Между остановками не найден пешеходный путь.</translation>
    </message>
    <message>
        <source>it is not a JSON object</source>
        <translation>это не объект JSON</translation>
    </message>
    <message>
        <source>it has no list of routes</source>
        <translation>в нём нет списка маршрутов</translation>
    </message>
    <message>
        <source>a route is not an object</source>
        <translation>маршрут в нём — не объект</translation>
    </message>
    <message>
        <source>it holds a malformed path</source>
        <translation>путь в нём повреждён</translation>
    </message>
    <message>
        <source>a stop of the route has no coordinates</source>
        <translation>у остановки маршрута нет координат</translation>
    </message>
</context>
<context>
    <name>peregra::showAlert</name>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>peregra::tagNames</name>
    <message>
        <source>en</source>
        <comment>The language of the tag names shown: ru shows the Russian names that the data gives</comment>
        <translation>ru</translation>
    </message>
</context>
</TS>
